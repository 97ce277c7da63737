#pragma once
// The slideshow's content as compiled into the program: the title card, the page pictures (up to
// fourteen: those the script's markers name), the black wipe source, the About box picture, the
// button glyphs and the script.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace content {

// The bytes of one embedded file, as it was in the content folder. They live as long as the
// program, so views into them never dangle.
struct Blob {
  const unsigned char* data;
  std::size_t size;
  std::span<const unsigned char> Bytes() const { return {data, size}; }
};

Blob TitleCard();         // 24-bit BMP, 640 x 480
Blob Page(int number);    // pages 1..14, 640 x 480; an empty blob for a page the content does not
                          // have and for any other number
bool PageIsJpeg(int number);  // baseline JPEG for every page but 13, which is a 24-bit BMP
Blob Black();             // 1-bit BMP, 640 x 480, all black
Blob ProgramPicture();    // 24-bit BMP, 81 x 70, for the About box
Blob GlyphOk();           // 24-bit BMP, 36 x 18: normal and disabled check mark side by side
Blob GlyphAbout();        // 24-bit BMP, 32 x 16: normal and disabled open book side by side

// The script's rows in order, split from the embedded script once, on first use.
const std::vector<std::string>& ScriptRows();

// Splits script text into rows: each row is the text before a line feed (a carriage return
// before it is dropped, so a script saved with CR LF line ends reads the same), and any text
// after the last line feed is a final row.
std::vector<std::string> SplitScriptRows(std::string_view text);

}  // namespace content
