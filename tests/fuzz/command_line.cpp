// The command line as Windows hands it over, split into arguments, and the mode letter read from
// the first. The window-handle argument is any text, read by the integer rule: the integer target.

#include <string>

#include "FuzzCheck.h"
#include "forms/ParamStr.h"
#include "host/CommandLine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The system's command line is a C string: it ends at the first NUL.
  const std::string line(fuzz::AsText(data, size));
  const auto arguments = forms::SplitCommandLine(line.c_str());

  std::string quoted = "program";
  for (const std::string& argument : arguments) {
    // An empty argument ends the list, and quotes only group.
    FUZZ_CHECK(!argument.empty());
    FUZZ_CHECK(argument.find('"') == std::string::npos);
    quoted += " \"" + argument + "\"";
  }
  // Each argument quoted whole splits back into itself.
  FUZZ_CHECK(forms::SplitCommandLine(quoted.c_str()) == arguments);

  if (!arguments.empty()) {
    const std::string letter = host::ModeLetterOf(arguments[0]);
    FUZZ_CHECK(letter.size() == (arguments[0].size() >= 2 ? 1u : 0u));
    FUZZ_CHECK(letter.empty() || !(letter[0] >= 'a' && letter[0] <= 'z'));
  }
  return 0;
}
