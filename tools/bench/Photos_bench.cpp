// Decoding one phone-sized photo (12 megapixels, JPEG, with detail in every block) to the sizes
// the saver shows it at, beside the floor: the same file decoded at full size, every row
// thrown away as it comes, which is what a decoder without reduction pays before any scaling.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "platform/linux/Photos.h"
#include "support/PhotoFiles.h"

namespace {

constexpr int kWidth = 4000, kHeight = 3000;

// Gradients under a hash's noise: no block compresses to nothing.
forms::TRgb Detail(int x, int y) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 0x9E3779B1u ^ static_cast<std::uint32_t>(y) * 0x85EBCA77u;
  h ^= h >> 15;
  const int noise = static_cast<int>(h & 15) - 8;
  const auto level = [&](int base) { return static_cast<std::uint8_t>(std::clamp(base + noise, 0, 255)); };
  return {level(x * 255 / kWidth), level(y * 255 / kHeight), level((x + y) % 256)};
}

// The photo, written at the first use and removed at exit.
struct BenchPhoto {
  BenchPhoto() { testsupport::WriteJpeg(path, kWidth, kHeight, Detail); }
  ~BenchPhoto() { std::filesystem::remove(path); }
  const std::string path =
      (std::filesystem::temp_directory_path() / "tobble-bench-photo.jpg").string();
};

const std::string& PhotoPath() {
  static const BenchPhoto photo;
  return photo.path;
}

void BM_PhotoFullSizeFloor(benchmark::State& state) {
  std::vector<JSAMPLE> row(3 * kWidth);
  for (auto _ : state) {
    std::FILE* file = std::fopen(PhotoPath().c_str(), "rb");
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    JSAMPROW rows = row.data();
    while (info.output_scanline < info.output_height) jpeg_read_scanlines(&info, &rows, 1);
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    benchmark::DoNotOptimize(row.data());
  }
}
BENCHMARK(BM_PhotoFullSizeFloor)->Unit(benchmark::kMillisecond);

// Arguments: the box's width and height.
void BM_PhotoDecodedToBox(benchmark::State& state) {
  linuxos::Photos photos;
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  int reduction = 0;
  for (auto _ : state) {
    const platform::DecodedPhoto photo =
        photos.DecodePhoto(PhotoPath(), width, height, platform::PhotoFit::Fit);
    if (photo.status != platform::DecodedPhoto::Status::Ok) state.SkipWithError(photo.message.c_str());
    reduction = photo.reduction;
    benchmark::DoNotOptimize(photo.bitmap.ScanLine(0));
  }
  state.counters["reduction"] = reduction;
}
BENCHMARK(BM_PhotoDecodedToBox)->Args({640, 480})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

}  // namespace
