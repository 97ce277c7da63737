#pragma once
// A batch of profile-file reads and writes, one a line, run against one profile engine. Both the
// Windows probe (the system's own functions) and the Linux probe (our engine) read the same
// batches, so one table of cases drives both.
//
// Input lines, fields separated by tabs:
//   write <file> <section> <key> <value>     prints "ok" or "failed"
//   read <file> <section> <key> <default>    prints "=" and the value read
// Output lines end in "\n" alone.

#include <functional>
#include <istream>
#include <ostream>
#include <string>

struct ProfileEngine {
  std::function<std::string(const std::string& file, const std::string& section,
                            const std::string& key, const std::string& fallback)>
      read;
  std::function<bool(const std::string& file, const std::string& section, const std::string& key,
                     const std::string& value)>
      write;
};

// Runs every line; returns 0, or 2 after a line it cannot parse.
int RunProfileBatch(std::istream& in, std::ostream& out, const ProfileEngine& engine);
