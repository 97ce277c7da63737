#include "platform/linux/Photos.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include <jpeglib.h>
// jerror.h after jpeglib.h, which it needs
#include <jerror.h>
#include <png.h>

#include "story/Exif.h"
#include "story/PhotoPainter.h"

namespace linuxos {
namespace {

using platform::DecodedPhoto;
using Status = DecodedPhoto::Status;
using story::TooManyPixels;
constexpr auto* Refusal = &story::PhotoRefusal;

// A progressive JPEG keeps every coefficient of the photo while it decodes, whatever the
// reduction: about 3 bytes a pixel. Past this libjpeg fails as on a damaged file; a progressive
// photo of 150 megapixels still fits.
constexpr long kMaxJpegMemory = 512L * 1024 * 1024;

// ---- JPEG ----

// libjpeg reports a fatal error by calling error_exit, which must not return: it jumps back to
// the setjmp of the one function that drives the decoder, whose objects all outlive the jump.
struct JpegErrors {
  jpeg_error_mgr base;
  std::jmp_buf escape;
  bool endedEarly;
};

[[noreturn]] void JpegEscape(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->escape, 1);
}

// Most warnings are about data the decoder repairs as it goes, and the photo shows; data that
// ends early, at the end of the file or at a marker, would show grey where the rest should be.
void JpegWarning(j_common_ptr info, int level) {
  auto* errors = reinterpret_cast<JpegErrors*>(info->err);
  const int code = errors->base.msg_code;
  if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER)) errors->endedEarly = true;
}

struct JpegRun {
  jpeg_decompress_struct info;
  JpegErrors errors;
  std::optional<story::PhotoPainter> painter;
  std::optional<story::AreaScaler> scaler;
  std::vector<JSAMPLE> row;
  int reduction = 1;
};

std::optional<int> JpegOrientation(const jpeg_decompress_struct& info) {
  for (jpeg_saved_marker_ptr marker = info.marker_list; marker; marker = marker->next) {
    if (marker->marker != JPEG_APP0 + 1) continue;
    if (auto orientation = story::App1Orientation({marker->data, marker->data_length}))
      return orientation;
  }
  return std::nullopt;
}

DecodedPhoto DecodeJpeg(std::FILE* file, const std::string& path, int boxWidth, int boxHeight,
                        bool fill) {
  JpegRun run;
  run.info.err = jpeg_std_error(&run.errors.base);
  run.errors.base.error_exit = JpegEscape;
  run.errors.base.emit_message = JpegWarning;
  run.errors.endedEarly = false;
  if (setjmp(run.errors.escape)) {
    char why[JMSG_LENGTH_MAX];
    run.errors.base.format_message(reinterpret_cast<j_common_ptr>(&run.info), why);
    jpeg_destroy_decompress(&run.info);
    return Refusal(Status::Damaged, path, why);
  }
  jpeg_create_decompress(&run.info);
  run.info.mem->max_memory_to_use = kMaxJpegMemory;
  jpeg_stdio_src(&run.info, file);
  jpeg_save_markers(&run.info, JPEG_APP0 + 1, 0xFFFF);
  jpeg_read_header(&run.info, TRUE);
  const story::PhotoSize stored{static_cast<int>(run.info.image_width),
                                static_cast<int>(run.info.image_height)};
  if (TooManyPixels(run.info.image_width, run.info.image_height)) {
    jpeg_destroy_decompress(&run.info);
    return Refusal(Status::TooLarge, path, "more than 300 megapixels");
  }
  run.painter.emplace(boxWidth, boxHeight, fill, stored, JpegOrientation(run.info).value_or(1));
  run.reduction = run.painter->Reduction();
  run.info.scale_num = 1;
  run.info.scale_denom = static_cast<unsigned>(run.reduction);
  run.info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&run.info);
  run.scaler.emplace(run.painter->Scaler(static_cast<int>(run.info.output_width),
                                         static_cast<int>(run.info.output_height)));
  run.row.resize(3 * static_cast<std::size_t>(run.info.output_width));
  JSAMPROW row = run.row.data();
  while (!run.scaler->Done() && run.info.output_scanline < run.info.output_height) {
    jpeg_read_scanlines(&run.info, &row, 1);
    if (run.errors.endedEarly) break;
    run.scaler->AddRow(row);
  }
  // Rows below the part shown are never decoded: destroying abandons the rest of the photo.
  jpeg_destroy_decompress(&run.info);
  if (run.errors.endedEarly) return Refusal(Status::Damaged, path, "the photo's data ends early");
  return run.painter->Done(run.reduction);
}

// ---- PNG ----

constexpr int kLastPass = 6;  // of an interlaced PNG's seven, counted from 0

void PngWarning(png_structp, png_const_charp) {}

[[noreturn]] void PngError(png_structp png, png_const_charp why) {
  auto* message = static_cast<std::string*>(png_get_error_ptr(png));
  *message = why;
  png_longjmp(png, 1);
}

struct PngRun {
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::string why;
  std::optional<story::PhotoPainter> painter;
  std::optional<story::AreaScaler> scaler;
  std::vector<png_byte> row, rgb;
  ~PngRun() { png_destroy_read_struct(&png, &info, nullptr); }
};

std::optional<int> PngOrientation(png_structp png, png_infop info) {
  png_uint_32 size = 0;
  png_bytep exif = nullptr;
  if (!png_get_eXIf_1(png, info, &size, &exif)) return std::nullopt;
  return story::TiffOrientation({exif, size});
}

// One row of RGBA pixels onto black, as R, G, B.
void OntoBlack(const png_byte* rgba, png_byte* rgb, std::size_t width) {
  for (std::size_t x = 0; x < width; ++x, rgba += 4, rgb += 3)
    for (int c = 0; c < 3; ++c) rgb[c] = static_cast<png_byte>((rgba[c] * rgba[3] + 127) / 255);
}

DecodedPhoto DecodePng(std::FILE* file, const std::string& path, int boxWidth, int boxHeight,
                       bool fill) {
  PngRun run;
  run.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &run.why, PngError, PngWarning);
  if (!run.png) return Refusal(Status::Damaged, path, "out of memory");
  run.info = png_create_info_struct(run.png);
  if (!run.info) return Refusal(Status::Damaged, path, "out of memory");
  if (setjmp(png_jmpbuf(run.png))) return Refusal(Status::Damaged, path, run.why);
  png_init_io(run.png, file);
  // The header's size is checked against our own limit, not libpng's smaller one on each side.
  png_set_user_limits(run.png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
  png_read_info(run.png, run.info);
  const png_uint_32 width = png_get_image_width(run.png, run.info);
  const png_uint_32 height = png_get_image_height(run.png, run.info);
  if (TooManyPixels(width, height))
    return Refusal(Status::TooLarge, path, "more than 300 megapixels");
  // Of an interlaced photo only the last of its seven passes is used: every second row, whole,
  // which is the photo at half its height, and needs no more than a row held.
  const bool interlaced = png_get_interlace_type(run.png, run.info) != PNG_INTERLACE_NONE;
  const png_uint_32 rows = interlaced ? PNG_PASS_ROWS(height, kLastPass) : height;
  if (rows == 0) return Refusal(Status::Damaged, path, "an interlaced PNG one pixel high");
  png_set_expand(run.png);
  png_set_strip_16(run.png);
  png_set_gray_to_rgb(run.png);
  png_set_add_alpha(run.png, 0xFF, PNG_FILLER_AFTER);
  png_read_update_info(run.png, run.info);
  const story::PhotoSize stored{static_cast<int>(width), static_cast<int>(height)};
  run.painter.emplace(boxWidth, boxHeight, fill, stored,
                      PngOrientation(run.png, run.info).value_or(1));
  run.scaler.emplace(run.painter->Scaler(stored.width, static_cast<int>(rows)));
  run.row.resize(png_get_rowbytes(run.png, run.info));
  run.rgb.resize(3 * static_cast<std::size_t>(width));
  // libpng hands out the rows of each pass in turn and skips passes that hold no pixel.
  for (int pass = interlaced ? 0 : kLastPass; pass <= kLastPass; ++pass) {
    const bool used = pass == kLastPass;
    const png_uint_32 passRows = interlaced ? PNG_PASS_ROWS(height, pass) : height;
    if (interlaced && (passRows == 0 || PNG_PASS_COLS(width, pass) == 0)) continue;
    for (png_uint_32 y = 0; y < passRows && !run.scaler->Done(); ++y) {
      png_read_row(run.png, run.row.data(), nullptr);
      if (!used) continue;
      OntoBlack(run.row.data(), run.rgb.data(), width);
      run.scaler->AddRow(run.rgb.data());
    }
  }
  return run.painter->Done(1);
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// The photo in the open `file`, known as `path`, by the decoder its first bytes call for.
DecodedPhoto Decode(std::FILE* file, const std::string& path, int boxWidth, int boxHeight,
                    platform::PhotoFit fit) {
  std::array<unsigned char, 8> head{};
  const std::size_t got = std::fread(head.data(), 1, head.size(), file);
  if (std::ferror(file)) return Refusal(Status::Unreadable, path, std::strerror(errno));
  std::rewind(file);
  const bool fill = fit == platform::PhotoFit::Fill;
  if (got >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF)
    return DecodeJpeg(file, path, boxWidth, boxHeight, fill);
  if (got == head.size() && png_sig_cmp(head.data(), 0, head.size()) == 0)
    return DecodePng(file, path, boxWidth, boxHeight, fill);
  return Refusal(Status::NotAPicture, path, "not a JPEG or PNG picture");
}

}  // namespace

DecodedPhoto Photos::DecodePhoto(const std::string& path, int boxWidth, int boxHeight,
                                 platform::PhotoFit fit) {
  if (boxWidth <= 0 || boxHeight <= 0)
    return Refusal(Status::Unreadable, path, "no room to show it");
  const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) return Refusal(Status::Unreadable, path, std::strerror(errno));
  return Decode(file.get(), path, boxWidth, boxHeight, fit);
}

DecodedPhoto Photos::DecodePhotoBytes(std::span<const unsigned char> bytes, const std::string& name,
                                      int boxWidth, int boxHeight, platform::PhotoFit fit) {
  if (boxWidth <= 0 || boxHeight <= 0)
    return Refusal(Status::Unreadable, name, "no room to show it");
  if (bytes.empty()) return Refusal(Status::NotAPicture, name, "the photo is empty");
  // The decoders read through a stream; one over the bytes in place copies nothing.
  const std::unique_ptr<std::FILE, FileCloser> file(
      ::fmemopen(const_cast<unsigned char*>(bytes.data()), bytes.size(), "rb"));
  if (!file) return Refusal(Status::Unreadable, name, std::strerror(errno));
  return Decode(file.get(), name, boxWidth, boxHeight, fit);
}

}  // namespace linuxos
