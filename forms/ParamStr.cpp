#include "forms/ParamStr.h"

namespace forms {

namespace {
bool IsSeparator(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Reads one argument starting at `p`; returns where reading stopped.
const char* NextArgument(const char* p, std::string& argument) {
  argument.clear();
  for (;;) {
    while (*p != '\0' && IsSeparator(*p)) ++p;
    if (p[0] == '"' && p[1] == '"')
      p += 2;
    else
      break;
  }
  while (*p != '\0' && !IsSeparator(*p)) {
    if (*p == '"') {
      ++p;
      while (*p != '\0' && *p != '"') argument += *p++;
      if (*p != '\0') ++p;
    } else {
      argument += *p++;
    }
  }
  return p;
}
}  // namespace

std::vector<std::string> SplitCommandLine(const char* commandLine) {
  std::vector<std::string> arguments;
  if (!commandLine) return arguments;
  std::string argument;
  const char* p = NextArgument(commandLine, argument);  // the program itself
  for (;;) {
    p = NextArgument(p, argument);
    // ParamStr counts up to the first empty argument.
    if (argument.empty()) break;
    arguments.push_back(argument);
  }
  return arguments;
}

}  // namespace forms
