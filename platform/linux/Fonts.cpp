#include "platform/linux/Fonts.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace linuxos {

namespace {
struct FaceMapping {
  std::string_view windowsFace;  // lower case
  std::string_view family;
};
constexpr std::array<FaceMapping, 3> kFaces{{
    {"ms serif", "Liberation Serif, DejaVu Serif, serif"},
    {"times new roman", "Liberation Serif, DejaVu Serif, serif"},
    {"ms sans serif", "Liberation Sans, DejaVu Sans, sans-serif"},
}};

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; });
  return text;
}
}  // namespace

std::string FamilyFor(const std::string& faceName) {
  const std::string key = Lower(faceName);
  for (const FaceMapping& face : kFaces)
    if (face.windowsFace == key) return std::string(face.family);
  return faceName + ", sans-serif";
}

FontDescription Describe(const forms::TFont& font) {
  FontDescription description(pango_font_description_new());
  pango_font_description_set_family(description.get(), FamilyFor(font.Name).c_str());
  pango_font_description_set_absolute_size(description.get(),
                                           std::max(font.Height, 1) * double(PANGO_SCALE));
  pango_font_description_set_weight(description.get(),
                                    font.Bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  return description;
}

std::string DisplayText(const std::string& text) {
  if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return text;
  gsize written = 0;
  gchar* converted = g_convert_with_fallback(text.data(), static_cast<gssize>(text.size()),
                                             "UTF-8", "WINDOWS-1252", "?", nullptr, &written,
                                             nullptr);
  if (!converted) return std::string(text.size(), '?');
  std::string result(converted, written);
  g_free(converted);
  return result;
}

std::string CssFor(const forms::TFont& font) {
  std::string families;
  const std::string list = FamilyFor(font.Name);
  // CSS wants each family quoted, except the generic ones.
  std::string_view rest = list;
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    std::string_view family = rest.substr(0, comma);
    while (!family.empty() && family.front() == ' ') family.remove_prefix(1);
    if (!families.empty()) families += ", ";
    const bool generic = family == "serif" || family == "sans-serif";
    families += generic ? std::string(family) : "\"" + std::string(family) + "\"";
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
  }
  return "font-family: " + families + "; font-size: " + std::to_string(std::max(font.Height, 1)) +
         "px; font-weight: " + (font.Bold ? "bold" : "normal") + ";";
}

}  // namespace linuxos
