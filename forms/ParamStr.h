#pragma once
#include <string>
#include <vector>

namespace forms {

// The arguments after the program path in a command line, split as ParamStr splits them: every
// character up to and including the blank separates arguments, double quotes group (and are
// dropped) with no escape character, and a pair of empty quotes before an argument is skipped.
// The C run time's splitting differs (backslashes before quotes), so argv is not used.
std::vector<std::string> SplitCommandLine(const char* commandLine);

}  // namespace forms
