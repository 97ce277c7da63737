#include "forms/JpegImage.h"

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE
#include <cstring>
#include <vector>

#include <jpeglib.h>

#include "forms/BmpFile.h"

namespace forms {
namespace {

// libjpeg reports a fatal error by calling error_exit, which must not return. It is C code, so
// instead of throwing through its frames we jump back to the caller's setjmp. The functions that
// call setjmp keep only trivially destructible objects alive, so the jump skips no destructor.
struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf escape;
};

[[noreturn]] void EscapeOnError(j_common_ptr info) {
  std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->escape, 1);
}

// Warnings (for example about data that ends early) have no one to go to: a screen saver draws
// what it can.
void IgnoreMessage(j_common_ptr) {}

void UseErrorManager(jpeg_decompress_struct& info, ErrorManager& errors) {
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = EscapeOnError;
  errors.base.output_message = IgnoreMessage;
}

// A progressive picture is held whole by the decoder, and a few hundred bytes can declare one of
// 65500 x 65500 pixels: gigabytes for each drawing. Past this bound libjpeg fails as it does for
// a damaged picture, and nothing is drawn. A progressive picture the size of an 8K screen fits.
constexpr long kMaxDecoderMemory = 256L * 1024 * 1024;

bool FitsLibjpeg(std::span<const unsigned char> data) {
  return !data.empty() && data.size() <= ULONG_MAX;
}

bool ReadSize(std::span<const unsigned char> data, int& width, int& height) {
  if (!FitsLibjpeg(data)) return false;
  jpeg_decompress_struct info;
  ErrorManager errors;
  UseErrorManager(info, errors);
  if (setjmp(errors.escape)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data.data(), static_cast<unsigned long>(data.size()));
  jpeg_read_header(&info, TRUE);
  width = static_cast<int>(info.image_width);
  height = static_cast<int>(info.image_height);
  jpeg_destroy_decompress(&info);
  return true;
}

// Decodes the rows of the picture that fall inside `canvas`. When the picture is wider than the
// canvas each row goes through `wideRow` (room for a whole picture row) and is cut to fit;
// otherwise libjpeg writes straight into the canvas row, leaving the rest of it alone.
void Decode(std::span<const unsigned char> data, int width, TBitmap& canvas,
            unsigned char* wideRow) {
  jpeg_decompress_struct info;
  ErrorManager errors;
  UseErrorManager(info, errors);
  if (setjmp(errors.escape)) {
    jpeg_destroy_decompress(&info);
    return;
  }
  jpeg_create_decompress(&info);
  info.mem->max_memory_to_use = kMaxDecoderMemory;
  jpeg_mem_src(&info, data.data(), static_cast<unsigned long>(data.size()));
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_EXT_BGR;
  jpeg_start_decompress(&info);
  if (static_cast<int>(info.output_width) == width && info.output_components == 3) {
    const unsigned rows = std::min(info.output_height, static_cast<JDIMENSION>(canvas.Height()));
    const std::size_t kept = 3 * static_cast<std::size_t>(std::min(width, canvas.Width()));
    while (info.output_scanline < rows) {
      unsigned char* target = canvas.ScanLine(static_cast<int>(info.output_scanline));
      JSAMPROW row = wideRow != nullptr ? wideRow : target;
      if (jpeg_read_scanlines(&info, &row, 1) != 1) break;
      if (wideRow != nullptr) std::memcpy(target, wideRow, kept);
    }
  }
  // Rows below the canvas are never decoded: destroying abandons the rest of the picture.
  jpeg_destroy_decompress(&info);
}

}  // namespace

const TJpegImage::Dimensions& TJpegImage::Size() const {
  if (!size_) {
    Dimensions read;
    if (!ReadSize(data_, read.width, read.height)) read = Dimensions{};
    size_ = read;
  }
  return *size_;
}

void TJpegImage::DrawOnto(TBitmap& canvas) const {
  const int width = Width();
  if (width <= 0 || Height() <= 0 || canvas.PixelFormat() != TPixelFormat::pf24bit) return;
  std::vector<unsigned char> wideRow;
  if (width > canvas.Width()) wideRow.resize(3 * static_cast<std::size_t>(width));
  Decode(data_, width, canvas, wideRow.empty() ? nullptr : wideRow.data());
}

std::unique_ptr<TGraphic> LoadGraphic(std::span<const unsigned char> data) {
  if (data.size() >= 2 && data[0] == 'B' && data[1] == 'M') {
    std::optional<TBitmap> bitmap = ReadBmp(data);
    if (!bitmap) return nullptr;
    return std::make_unique<TBitmapGraphic>(std::move(*bitmap));
  }
  if (data.size() >= 2 && data[0] == 0xFF && data[1] == 0xD8) {
    auto jpeg = std::make_unique<TJpegImage>(data);
    if (jpeg->Width() == 0) return nullptr;
    return jpeg;
  }
  return nullptr;
}

}  // namespace forms
