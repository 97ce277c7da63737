#include "platform/linux/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

#include "platform/linux/Locations.h"

namespace linuxos {

namespace {
// Each level that is missing is made private to the user; an existing one is left as it is.
void MakeParents(const std::string& path) {
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1))
    mkdir(path.substr(0, slash).c_str(), 0700);
}
}  // namespace

std::string UserLogPath() { return StateDirectoryPath() + "/orvane/tobble-screensaver.log"; }

void LogError(const std::string& text) {
  std::string line = text;
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  std::fprintf(stderr, "tobble-screensaver: %s\n", line.c_str());

  const std::string path = UserLogPath();
  MakeParents(path);
  const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return;
  struct stat info {};
  // Only a file of our own: a link or someone else's file in its place gets nothing.
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid()) {
    char stamp[32] = "";
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local)) std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    const std::string entry = std::string(stamp) + " [" + std::to_string(getpid()) + "] " + line + "\n";
    // One write, so lines of two copies never interleave.
    [[maybe_unused]] const ssize_t written = write(fd, entry.data(), entry.size());
  }
  close(fd);
}

}  // namespace linuxos
