/*
 * Gives the rest of the program access to the files embedded in it. Pictures are handed out as
 * views of the embedded bytes, with nothing copied or decoded here. The script is the exception:
 * ScriptRows passes its bytes through SplitScriptRows and keeps the resulting strings for later
 * calls.
 */
#include "content/Content.h"

#include "content/Embedded.h"

extern "C" {
// C linkage keeps these names unmangled, so they match the symbols the assembler defines.
TOBBLE_EMBEDDED(tobble_content_title_bmp)
TOBBLE_EMBEDDED(tobble_content_page01_jpg)
TOBBLE_EMBEDDED(tobble_content_page02_jpg)
TOBBLE_EMBEDDED(tobble_content_page03_jpg)
TOBBLE_EMBEDDED(tobble_content_page04_jpg)
TOBBLE_EMBEDDED(tobble_content_page05_jpg)
TOBBLE_EMBEDDED(tobble_content_page06_jpg)
TOBBLE_EMBEDDED(tobble_content_page07_jpg)
TOBBLE_EMBEDDED(tobble_content_page08_jpg)
TOBBLE_EMBEDDED(tobble_content_page09_jpg)
TOBBLE_EMBEDDED(tobble_content_page10_jpg)
TOBBLE_EMBEDDED(tobble_content_page11_jpg)
TOBBLE_EMBEDDED(tobble_content_page12_jpg)
TOBBLE_EMBEDDED(tobble_content_page13_bmp)
TOBBLE_EMBEDDED(tobble_content_page14_jpg)
TOBBLE_EMBEDDED(tobble_content_black_bmp)
TOBBLE_EMBEDDED(tobble_content_program_bmp)
TOBBLE_EMBEDDED(tobble_content_glyph_ok_bmp)
TOBBLE_EMBEDDED(tobble_content_glyph_about_bmp)
TOBBLE_EMBEDDED(tobble_content_script_txt)
}

namespace content {
namespace {

// Also the case label of the last page in Page: raising it to 15 alone would move the page14
// picture to number 15 and leave 14 empty.
constexpr int kPages = 14;
constexpr int kBitmapPage = 13;

}  // namespace

Blob Page(int number) {
  switch (number) {
    case 1: return TOBBLE_BLOB(tobble_content_page01_jpg);
    case 2: return TOBBLE_BLOB(tobble_content_page02_jpg);
    case 3: return TOBBLE_BLOB(tobble_content_page03_jpg);
    case 4: return TOBBLE_BLOB(tobble_content_page04_jpg);
    case 5: return TOBBLE_BLOB(tobble_content_page05_jpg);
    case 6: return TOBBLE_BLOB(tobble_content_page06_jpg);
    case 7: return TOBBLE_BLOB(tobble_content_page07_jpg);
    case 8: return TOBBLE_BLOB(tobble_content_page08_jpg);
    case 9: return TOBBLE_BLOB(tobble_content_page09_jpg);
    case 10: return TOBBLE_BLOB(tobble_content_page10_jpg);
    case 11: return TOBBLE_BLOB(tobble_content_page11_jpg);
    case 12: return TOBBLE_BLOB(tobble_content_page12_jpg);
    case kBitmapPage: return TOBBLE_BLOB(tobble_content_page13_bmp);
    case kPages: return TOBBLE_BLOB(tobble_content_page14_jpg);
    default: return Blob{nullptr, 0};
  }
}

Blob TitleCard() { return TOBBLE_BLOB(tobble_content_title_bmp); }
// Must agree with the kinds of file Page returns: 12 and 14 give true, while 0, 13 and 15 give
// false.
bool PageIsJpeg(int number) { return number >= 1 && number <= kPages && number != kBitmapPage; }
Blob Black() { return TOBBLE_BLOB(tobble_content_black_bmp); }
Blob ProgramPicture() { return TOBBLE_BLOB(tobble_content_program_bmp); }
Blob GlyphOk() { return TOBBLE_BLOB(tobble_content_glyph_ok_bmp); }
Blob GlyphAbout() { return TOBBLE_BLOB(tobble_content_glyph_about_bmp); }

const std::vector<std::string>& ScriptRows() {
  // A static local is initialised once, even with several threads calling, and the returned
  // reference stays valid until the program's statics are destroyed.
  static const std::vector<std::string> rows = [] {
    const Blob script = TOBBLE_BLOB(tobble_content_script_txt);
    return SplitScriptRows(
        std::string_view(reinterpret_cast<const char*>(script.data), script.size));
  }();
  return rows;
}

// Empty text gives no rows, and a closing line feed adds no empty one: "a\r\n\nb\n" gives "a", ""
// and "b".
std::vector<std::string> SplitScriptRows(std::string_view text) {
  std::vector<std::string> rows;
  while (!text.empty()) {
    const std::size_t eol = text.find('\n');
    // With no line feed left, eol is npos and substr takes all the remaining text.
    std::string_view row = text.substr(0, eol);
    if (!row.empty() && row.back() == '\r') row.remove_suffix(1);
    rows.emplace_back(row);
    // The npos case is handled apart because npos + 1 wraps to 0, which would remove nothing and
    // loop forever.
    text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
  }
  return rows;
}

}  // namespace content
