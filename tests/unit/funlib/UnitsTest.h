#pragma once
// A headless machine with the executable installed in a long-named directory, and the utility
// units started on it; the units are finalised when the test ends, so none of their values
// leaks into the next test.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "funlib/Units.h"
#include "support/HeadlessTest.h"

namespace testing_support {

class UnitsTest : public HeadlessTest {
 protected:
  UnitsTest() {
    os.moduleFileName = "C:\\Program Files\\Tobble\\TobbleScreenSaver.scr";
    os.windowsDirectory = "C:\\WINDOWS";
    os.directory["C:\\Program Files"] = {"Program Files", true};
    os.directory["C:\\Program Files\\Tobble"] = {"Tobble", true};
    os.directory["C:\\Program Files\\Tobble\\TobbleScreenSaver.scr"] = {"TobbleScreenSaver.scr", false};
    os.directory["C:\\WINDOWS"] = {"WINDOWS", true};
  }
  ~UnitsTest() override { funlib::FinalizeUnits(); }

  void StartUnits() { funlib::InitializeUnits(); }

  // The bytes of a profile file as the platform keeps it; empty when it does not exist.
  std::string FileText(const std::string& file) const {
    std::ifstream in(os.ProfilePath(file), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  bool FileExists(const std::string& file) const {
    return std::filesystem::exists(os.ProfilePath(file));
  }
  void WriteFile(const std::string& file, const std::string& text) const {
    std::filesystem::create_directories(os.ProfilePath(file).parent_path());
    std::ofstream(os.ProfilePath(file), std::ios::binary) << text;
  }
  // A directory where the file should be: no profile write to it succeeds.
  void MakeUnwritable(const std::string& file) const {
    std::filesystem::create_directories(os.ProfilePath(file));
  }
};

}  // namespace testing_support
