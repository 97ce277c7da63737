/*
 * Turns each batch line into one call on the given engine and prints its answer at once; a failed
 * write doesn't stop the batch, a malformed line does.
 */
#include "ProfileBatch.h"

#include <sstream>
#include <vector>

namespace {
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream split(line);
  while (std::getline(split, field, '\t')) fields.push_back(field);
  // getline yields nothing after a final tab, so "read\tf\ts\tk\t" splits into four; this adds the
  // empty fifth.
  if (!line.empty() && line.back() == '\t') fields.emplace_back();
  return fields;
}
}  // namespace

int RunProfileBatch(std::istream& in, std::ostream& out, const ProfileEngine& engine) {
  std::string line;
  while (std::getline(in, line)) {
    // Without this, a CRLF batch would carry '\r' into the last field.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const std::vector<std::string> f = Fields(line);
    if (f.size() != 5) {
      out << "bad line: " << line << "\n";
      return 2;
    }
    if (f[0] == "write") {
      out << (engine.write(f[1], f[2], f[3], f[4]) ? "ok" : "failed") << "\n";
    } else if (f[0] == "read") {
      out << "=" << engine.read(f[1], f[2], f[3], f[4]) << "\n";
    } else {
      out << "bad command: " << f[0] << "\n";
      return 2;
    }
    out.flush();
  }
  return 0;
}
