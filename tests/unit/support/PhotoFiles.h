/*
 * Makes JPEG and PNG files for tests, asking a callback for the colour at each x and y. Both
 * writers open the target through the same file holder, which throws if the path cannot be opened,
 * and feed their encoder rows packed by the same helper. An EXIF block goes in after the encoder
 * is set up and before the first row; an empty one is left out.
 */
#pragma once
// Photo files made by the tests themselves with libjpeg and libpng: a picture given as a colour
// for each pixel, with an optional EXIF block.

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>

#include "forms/Bitmap.h"

namespace testsupport {

using Picture = std::function<forms::TRgb(int x, int y)>;

inline std::vector<std::uint8_t> RgbRow(const Picture& picture, int width, int y) {
  // Three bytes for each pixel, red first, the layout both encoders are set up for: a row 4 pixels
  // wide takes 12 bytes.
  std::vector<std::uint8_t> row;
  row.reserve(3 * static_cast<std::size_t>(width));
  for (int x = 0; x < width; ++x) {
    const forms::TRgb c = picture(x, y);
    row.insert(row.end(), {c.r, c.g, c.b});
  }
  return row;
}

struct FileOf {
  // When this throws, the destructor does not run, so fclose is not given a null file.
  explicit FileOf(const std::string& path) : file(std::fopen(path.c_str(), "wb")) {
    if (!file) throw std::runtime_error("cannot write " + path);
  }
  ~FileOf() { std::fclose(file); }
  std::FILE* file;
};

// The APP1 segment's payload, when given, goes in as the camera writes it.
inline void WriteJpeg(const std::string& path, int width, int height, const Picture& picture,
                      const std::vector<std::uint8_t>& app1 = {}) {
  FileOf out(path);
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, out.file);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 92, TRUE);
  jpeg_start_compress(&info, TRUE);
  // libjpeg takes extra markers only between jpeg_start_compress and the first scanline.
  if (!app1.empty())
    jpeg_write_marker(&info, JPEG_APP0 + 1, app1.data(), static_cast<unsigned>(app1.size()));
  for (int y = 0; y < height; ++y) {
    std::vector<std::uint8_t> row = RgbRow(picture, width, y);
    JSAMPROW rows = row.data();
    jpeg_write_scanlines(&info, &rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
}

// The eXIf chunk, when given, holds the bare TIFF structure.
inline void WritePng(const std::string& path, int width, int height, const Picture& picture,
                     std::vector<std::uint8_t> exif = {}, bool interlaced = false) {
  FileOf out(path);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) throw std::runtime_error("cannot write " + path);
  png_init_io(png, out.file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!exif.empty()) png_set_eXIf_1(png, info, static_cast<png_uint_32>(exif.size()), exif.data());
  png_write_info(png, info);
  const int passes = png_set_interlace_handling(png);
  // An interlaced file takes seven passes and a plain one a single pass. libpng wants every row
  // again in each pass and picks out the pixels that belong to it.
  for (int pass = 0; pass < passes; ++pass)
    for (int y = 0; y < height; ++y) png_write_row(png, RgbRow(picture, width, y).data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
}

}  // namespace testsupport
