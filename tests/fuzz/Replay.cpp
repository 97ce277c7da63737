// Runs a fuzz target once on every file given, or found in a folder given (the corpus and the
// inputs that once failed), without fuzzing: a fast regression test any compiler can build.
// A folder that does not exist holds no inputs: a target that never failed has no folder of
// failures. Some input must be found, so a wrong path cannot pass unnoticed. An input that takes
// more memory than the fuzzer allows fails here too: a parser that survives a few hundred bytes
// by allocating gigabytes has not survived them.

#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

#include "FuzzCheck.h"

namespace {
namespace fs = std::filesystem;

constexpr long kMemoryLimitKb = 2048L * 1024;  // libFuzzer's default -rss_limit_mb

long PeakMemoryKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void Replay(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::cerr << "cannot read " << file << "\n";
    std::exit(2);
  }
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // Printed first, so a failure names the input that caused it.
  std::cerr << "replaying " << file.string() << "\n";
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  if (PeakMemoryKb() > kMemoryLimitKb) {
    std::cerr << "used " << PeakMemoryKb() / 1024 << " MB, more than " << kMemoryLimitKb / 1024 << " MB\n";
    std::exit(1);
  }
}
}  // namespace

int main(int argc, char** argv) {
  std::vector<fs::path> files;
  for (int i = 1; i < argc; ++i) {
    const fs::path given = argv[i];
    if (!fs::exists(given)) continue;
    if (!fs::is_directory(given)) {
      files.push_back(given);
      continue;
    }
    for (const auto& entry : fs::directory_iterator(given))
      if (entry.is_regular_file()) files.push_back(entry.path());
  }
  if (files.empty()) {
    std::cerr << "no inputs to replay\n";
    return 2;
  }
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) Replay(file);
  std::cout << files.size() << " inputs replayed\n";
  return 0;
}
