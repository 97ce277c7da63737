#include "platform/posix/RegistryDocument.h"

#include <cstdio>

#include "platform/posix/AsciiText.h"

namespace posixfs {
namespace {

constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";
// The editor's older export, in the system's ANSI code page (Windows-1252 here).
constexpr std::string_view kAnsiHeader = "REGEDIT4";
constexpr std::string_view kHive = "HKEY_CURRENT_USER";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | c >> 6));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | c >> 12));
    out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | c >> 18));
    out.push_back(static_cast<char>(0x80 | (c >> 12 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

enum class ByteOrder { Little, Big };

// The editor's own export is UTF-16LE with a byte-order mark; other tools write it without
// one, or big-endian. Without a mark the header's first character tells: its other byte is 0.
// The mark, when there is one, is taken off `bytes`.
std::optional<ByteOrder> Utf16Order(std::string_view& bytes) {
  const auto take = [&](std::string_view mark, ByteOrder order) {
    bytes.remove_prefix(mark.size());
    return order;
  };
  if (bytes.starts_with(kUtf16LeBom)) return take(kUtf16LeBom, ByteOrder::Little);
  if (bytes.starts_with(kUtf16BeBom)) return take(kUtf16BeBom, ByteOrder::Big);
  if (bytes.size() < 2 || (bytes[0] == '\0') == (bytes[1] == '\0')) return std::nullopt;
  return bytes[1] == '\0' ? ByteOrder::Little : ByteOrder::Big;
}

// We hold the text as UTF-8. A unit that is no character (a lone surrogate, a last odd byte)
// becomes U+FFFD.
std::string Utf16ToUtf8(std::string_view bytes, ByteOrder order) {
  constexpr char32_t kReplacement = 0xFFFD;
  std::string out;
  out.reserve(bytes.size() / 2);
  const int low = order == ByteOrder::Little ? 0 : 1;
  auto unit = [&](std::size_t i) {
    return static_cast<char16_t>(static_cast<unsigned char>(bytes[i + low]) |
                                 static_cast<unsigned char>(bytes[i + 1 - low]) << 8);
  };
  std::size_t i = 0;
  for (; i + 1 < bytes.size(); i += 2) {
    const char16_t u = unit(i);
    if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size()) {
      const char16_t next = unit(i + 2);
      if (next >= 0xDC00 && next <= 0xDFFF) {
        AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (next - 0xDC00));
        i += 2;
        continue;
      }
    }
    AppendUtf8(out, u >= 0xD800 && u <= 0xDFFF ? kReplacement : u);
  }
  if (i < bytes.size()) AppendUtf8(out, kReplacement);
  return out;
}

// Windows-1252 as the system converts it: Latin-1 but for 0x80..0x9F, where the five bytes
// without a character keep their C1 control code.
std::string Windows1252ToUtf8(std::string_view bytes) {
  static constexpr char16_t kHigh[32] = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  //
      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  //
      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  std::string out;
  out.reserve(bytes.size());
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    AppendUtf8(out, byte >= 0x80 && byte < 0xA0 ? kHigh[byte - 0x80] : byte);
  }
  return out;
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t end = text.find_first_of("\r\n", begin);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(begin, end - begin));
    if (end == text.size()) break;
    begin = end + 1;
    if (text[end] == '\r' && begin < text.size() && text[begin] == '\n') ++begin;
  }
  return lines;
}

struct SectionHeader {
  bool currentUser;
  std::string path;
};

std::optional<SectionHeader> ParseSectionHeader(std::string_view line) {
  const std::string_view t = TrimBlanks(line);
  if (t.size() < 2 || t.front() != '[' || t.back() != ']') return std::nullopt;
  const std::string_view inside = t.substr(1, t.size() - 2);
  const std::size_t slash = inside.find('\\');
  const std::string_view hive = inside.substr(0, slash);
  const std::string_view path = slash == std::string_view::npos ? std::string_view() : inside.substr(slash + 1);
  return SectionHeader{EqualsNoCase(hive, kHive), std::string(path)};
}

// A quoted text starting at s[pos]; only \\ and \" are escapes, any other backslash stands for itself.
bool ReadQuoted(std::string_view s, std::size_t& pos, std::string& out) {
  ++pos;
  while (pos < s.size()) {
    char c = s[pos++];
    if (c == '"') return true;
    if (c == '\\' && pos < s.size() && (s[pos] == '\\' || s[pos] == '"')) c = s[pos++];
    out.push_back(c);
  }
  return false;
}

std::string Quoted(std::string_view s) {
  std::string out = "\"";
  for (const char c : s) {
    if (c == '\\' || c == '"') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

bool ParseHexDword(std::string_view digits, std::uint32_t& out) {
  if (digits.empty() || digits.size() > 8) return false;
  out = 0;
  for (const char c : digits) {
    const char lower = AsciiLower(c);
    int digit;
    if (lower >= '0' && lower <= '9') {
      digit = lower - '0';
    } else if (lower >= 'a' && lower <= 'f') {
      digit = lower - 'a' + 10;
    } else {
      return false;
    }
    out = out << 4 | static_cast<std::uint32_t>(digit);
  }
  return true;
}

struct ParsedValue {
  std::string name;
  RegValue value;
};

// `"Name"="text"`, `"Name"=dword:0000000a`, `"Name"=hex:..` or `hex(n):..`, with `@` for the
// default value's name. Anything else is not a value line.
std::optional<ParsedValue> ParseValueLine(std::string_view line) {
  const std::string_view t = TrimBlanks(line);
  ParsedValue parsed;
  std::size_t pos = 0;
  if (t.empty()) return std::nullopt;
  if (t.front() == '@') {
    pos = 1;
  } else if (t.front() != '"' || !ReadQuoted(t, pos, parsed.name)) {
    return std::nullopt;
  }
  const std::string_view afterName = TrimBlanks(t.substr(pos));
  if (afterName.empty() || afterName.front() != '=') return std::nullopt;
  const std::string_view data = TrimBlanks(afterName.substr(1));

  if (!data.empty() && data.front() == '"') {
    std::size_t end = 0;
    parsed.value.type = RegType::String;
    if (!ReadQuoted(data, end, parsed.value.text) || end != data.size()) return std::nullopt;
    return parsed;
  }
  if (StartsWithNoCase(data, "dword:")) {
    parsed.value.type = RegType::Dword;
    if (!ParseHexDword(data.substr(6), parsed.value.dword)) return std::nullopt;
    return parsed;
  }
  if (StartsWithNoCase(data, "hex:") || StartsWithNoCase(data, "hex(")) {
    parsed.value.type = RegType::Other;
    parsed.value.text = data;
    return parsed;
  }
  return std::nullopt;
}

// Binary data cut short: its last line ends in a backslash, and no line followed it in its section.
bool EndsInContinuation(const RegValue& value) {
  return value.type == RegType::Other && !value.text.empty() && value.text.back() == '\\';
}

std::string FormatValue(std::string_view name, const RegValue& value) {
  std::string line = name.empty() ? std::string("@") : Quoted(name);
  line += '=';
  switch (value.type) {
    case RegType::String:
      line += Quoted(value.text);
      break;
    case RegType::Dword: {
      char digits[16];
      std::snprintf(digits, sizeof digits, "dword:%08x", static_cast<unsigned>(value.dword));
      line += digits;
      break;
    }
    case RegType::Other:
      line += value.text;
      break;
  }
  return line;
}

}  // namespace

struct RegistryDocument::ValueSpan {
  std::string name;
  RegValue value;
  std::size_t begin;  // its lines, continuations included
  std::size_t end;
};

struct RegistryDocument::Section {
  bool currentUser;
  std::string path;
  std::size_t header;  // line of the header
  std::size_t end;     // line of the next header, or the line count
  std::vector<ValueSpan> values;
};

RegistryDocument::RegistryDocument() : lines_{std::string(kHeader), std::string()} {}

std::optional<RegistryDocument> RegistryDocument::Parse(std::string_view bytes) {
  std::string text;
  if (const std::optional<ByteOrder> order = Utf16Order(bytes)) {
    text = Utf16ToUtf8(bytes, *order);
  } else if (bytes.starts_with(kUtf8Bom)) {
    text = bytes.substr(kUtf8Bom.size());
  } else {
    const std::string_view first = bytes.substr(0, bytes.find_first_of("\r\n"));
    text = TrimBlanks(first) == kAnsiHeader ? Windows1252ToUtf8(bytes) : std::string(bytes);
  }
  RegistryDocument document;
  document.lines_ = SplitLines(text);
  if (document.lines_.empty()) return std::nullopt;
  const std::string_view header = TrimBlanks(document.lines_.front());
  if (header == kAnsiHeader) {
    // Written back in our own form, which holds any character.
    document.lines_.front() = kHeader;
  } else if (header != kHeader) {
    return std::nullopt;
  }
  return document;
}

std::vector<RegistryDocument::Section> RegistryDocument::Sections() const {
  std::vector<Section> sections;
  std::size_t i = 1;
  while (i < lines_.size()) {
    if (auto header = ParseSectionHeader(lines_[i])) {
      if (!sections.empty()) sections.back().end = i;
      sections.push_back({header->currentUser, std::move(header->path), i, lines_.size(), {}});
      ++i;
      continue;
    }
    std::optional<ParsedValue> parsed;
    if (!sections.empty()) parsed = ParseValueLine(lines_[i]);
    if (!parsed) {
      ++i;  // text before the first section, comments, blank and unreadable lines
      continue;
    }
    std::size_t end = i + 1;
    if (parsed->value.type == RegType::Other) {
      std::string& text = parsed->value.text;
      // Long binary data goes on over lines that end in a backslash.
      while (!text.empty() && text.back() == '\\' && end < lines_.size() && !ParseSectionHeader(lines_[end])) {
        text.pop_back();
        text += TrimBlanks(lines_[end]);
        ++end;
      }
    }
    sections.back().values.push_back({std::move(parsed->name), std::move(parsed->value), i, end});
    i = end;
  }
  return sections;
}

std::optional<RegistryDocument::ValueSpan> RegistryDocument::FindValue(std::string_view key,
                                                                      std::string_view name) const {
  // As the editor imports a file: a key's sections add up, and a later value of a name replaces
  // an earlier one.
  std::optional<ValueSpan> found;
  for (Section& section : Sections()) {
    if (!section.currentUser || !EqualsNoCase(section.path, key)) continue;
    for (ValueSpan& value : section.values) {
      if (EqualsNoCase(value.name, name)) found = std::move(value);
    }
  }
  return found;
}

bool RegistryDocument::KeyExists(std::string_view key) const {
  if (key.empty()) return true;  // HKEY_CURRENT_USER itself
  for (const Section& section : Sections()) {
    if (!section.currentUser) continue;
    const std::string_view path = section.path;
    // A subkey's section makes its parents exist too.
    if (EqualsNoCase(path, key) ||
        (path.size() > key.size() && path[key.size()] == '\\' && StartsWithNoCase(path, key))) {
      return true;
    }
  }
  return false;
}

std::optional<RegValue> RegistryDocument::Query(std::string_view key, std::string_view name) const {
  std::optional<ValueSpan> found = FindValue(key, name);
  if (!found) return std::nullopt;
  return std::move(found->value);
}

void RegistryDocument::CreateKey(std::string_view key) {
  for (std::size_t from = 0;;) {
    const std::size_t end = key.find('\\', from);
    const std::string_view prefix = key.substr(0, end);
    if (!KeyExists(prefix)) AppendSection(prefix);
    if (end == std::string_view::npos) return;
    from = end + 1;
  }
}

void RegistryDocument::Set(std::string_view key, std::string_view name, const RegValue& value) {
  if (std::optional<ValueSpan> found = FindValue(key, name)) {
    lines_[found->begin] = FormatValue(found->name, value);
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(found->begin + 1),
                 lines_.begin() + static_cast<std::ptrdiff_t>(found->end));
    return;
  }
  std::optional<std::size_t> at = InsertionPoint(key);
  if (!at) {
    // The key may exist only through its subkeys' sections; it needs one of its own now.
    const std::size_t parentEnd = key.rfind('\\');
    CreateKey(key.substr(0, parentEnd == std::string_view::npos ? 0 : parentEnd));
    AppendSection(key);
    at = InsertionPoint(key);
  }
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(*at), FormatValue(name, value));
}

std::optional<std::size_t> RegistryDocument::InsertionPoint(std::string_view key) const {
  for (const Section& section : Sections()) {
    if (!section.currentUser || !EqualsNoCase(section.path, key)) continue;
    // After the section's last line that is not blank: the blank lines before the next section stay there.
    std::size_t at = section.header + 1;
    for (std::size_t i = section.header + 1; i < section.end; ++i) {
      if (!TrimBlanks(lines_[i]).empty()) at = i + 1;
    }
    // Binary data whose last line still ends in a backslash would take the new line for its
    // continuation: the new value goes before it.
    if (!section.values.empty() && EndsInContinuation(section.values.back().value))
      at = section.values.back().begin;
    return at;
  }
  return std::nullopt;
}

void RegistryDocument::AppendSection(std::string_view path) {
  // Sections are separated by one blank line, as regedit writes them; not after a line that
  // ends in a backslash, which would take the blank line for its continuation.
  const std::string_view last = TrimBlanks(lines_.back());
  if (!last.empty() && last.back() != '\\') lines_.emplace_back();
  std::string header = "[" + std::string(kHive);
  if (!path.empty()) header.append("\\").append(path);
  lines_.push_back(header + "]");
  lines_.emplace_back();
}

std::string RegistryDocument::Serialize() const {
  std::string out;
  for (const std::string& line : lines_) out.append(line).append("\r\n");
  return out;
}

}  // namespace posixfs
