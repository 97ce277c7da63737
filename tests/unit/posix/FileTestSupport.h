#pragma once

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace posixfs::testsupport {

// A fresh directory per test, removed with everything in it afterwards. Without a TMPDIR it
// goes to memory when the machine has /dev/shm: every write flushes to disk, which a unit
// test has no way to observe anyway, and on a busy disk that flushing dominates the run.
class TempDir {
 public:
  TempDir() {
    const char* tmpdir = std::getenv("TMPDIR");
    const std::filesystem::path base = (tmpdir == nullptr && std::filesystem::is_directory("/dev/shm"))
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    std::string pattern = (base / "posixfs-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

inline void WriteBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
  in.seekg(0);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!in) throw std::runtime_error("cannot read " + path);
  return bytes;
}

// The user that owns nothing here, for tests of files that belong to someone else.
inline constexpr uid_t kNobody = 65534;

// Starts `body` in a forked process, as `uid` when given; only the child runs `body`, and its
// result becomes the child's exit status.
inline pid_t StartChild(const std::function<int()>& body, std::optional<uid_t> uid = std::nullopt) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  int status = 98;
  if (!uid || (::setgroups(0, nullptr) == 0 && ::setgid(*uid) == 0 && ::setuid(*uid) == 0)) {
    try {
      status = body();
    } catch (...) {
      status = 99;
    }
  }
  ::_exit(status);
}

// The child's exit status, -1 when it did not exit normally.
inline int WaitChild(pid_t pid) {
  if (pid < 0) return -1;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline int RunInChild(const std::function<int()>& body, std::optional<uid_t> uid = std::nullopt) {
  return WaitChild(StartChild(body, uid));
}

}  // namespace posixfs::testsupport
