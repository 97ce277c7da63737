/*
 * Translates the forms' font names and caption bytes into what GTK and cairo can use. CssFor
 * builds on FamiliesFor, so widgets styled by its rule try the same families, in the same order,
 * that FamiliesFor gives any other caller.
 */
#include "platform/linux/Fonts.h"

#include <glib.h>

#include <algorithm>
#include <array>
#include <string_view>

namespace linuxos {

namespace {
struct FaceMapping {
  std::string_view windowsFace;  // lower case
  std::array<std::string_view, 3> families;
};
constexpr std::array<FaceMapping, 3> kFaces{{
    {"ms serif", {"Liberation Serif", "DejaVu Serif", "serif"}},
    {"times new roman", {"Liberation Serif", "DejaVu Serif", "serif"}},
    {"ms sans serif", {"Liberation Sans", "DejaVu Sans", "sans-serif"}},
}};

// Changes only A to Z, whatever the locale, which is enough to match the keys in kFaces.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; });
  return text;
}
}  // namespace

std::vector<std::string> FamiliesFor(const std::string& faceName) {
  const std::string key = Lower(faceName);
  for (const FaceMapping& face : kFaces)
    if (face.windowsFace == key) return {face.families.begin(), face.families.end()};
  // An unlisted face is tried under its own name first, with its original capitals.
  return {faceName, "sans-serif"};
}

std::string DisplayText(const std::string& text) {
  if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return text;
  gsize written = 0;
  gchar* converted = g_convert_with_fallback(text.data(), static_cast<gssize>(text.size()),
                                             "UTF-8", "WINDOWS-1252", "?", nullptr, &written,
                                             nullptr);
  // Without a conversion the caption keeps its length in bytes, one question mark for each.
  if (!converted) return std::string(text.size(), '?');
  std::string result(converted, written);
  g_free(converted);
  return result;
}

std::string CssFor(const forms::TFont& font) {
  std::string families;
  // CSS wants each family quoted, except the generic ones.
  for (const std::string& family : FamiliesFor(font.Name)) {
    if (!families.empty()) families += ", ";
    const bool generic = family == "serif" || family == "sans-serif";
    families += generic ? family : "\"" + family + "\"";
  }
  // A height of 0 or less becomes 1px. "MS Serif" at height 13 gives "Liberation Serif", "DejaVu
  // Serif", serif at 13px.
  return "font-family: " + families + "; font-size: " + std::to_string(std::max(font.Height, 1)) +
         "px; font-weight: " + (font.Bold ? "bold" : "normal") + ";";
}

}  // namespace linuxos
