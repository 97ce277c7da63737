#include "platform/linux/Toolkit.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <string_view>
#include <system_error>

#include "platform/linux/BuildIdentity.h"

namespace linuxos {

namespace {
constexpr const char* kModuleName = "tobble-screensaver-gtk.so";
constexpr char kIdentity[] = TOBBLE_BUILD_IDENTITY;
// How every build's identity begins.
constexpr std::string_view kIdentityStart = "tobble-screensaver build ";

std::string ErrnoText() { return std::strerror(errno); }

// The identity a module's bytes carry; empty when they carry none.
std::string IdentityIn(const std::string& bytes) {
  const std::size_t start = bytes.find(kIdentityStart);
  if (start == std::string::npos) return "";
  const std::size_t end = bytes.find('\0', start);
  return bytes.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The module's bytes, read whole, in a memory file of this process's own:
// whatever is done to the file later, in place or not, never reaches the copy that is mapped.
// Checked for this build's identity before any of its code can run. -1, with the failure in
// `reason`, when it cannot be.
int PrivateCopy(const std::filesystem::path& file, std::string& reason) {
  std::string bytes;
  try {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      reason = ErrnoText();
      return -1;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
      reason = "cannot be read";
      return -1;
    }
  } catch (const std::bad_alloc&) {
    reason = "no memory to read it";
    return -1;
  }
  const std::string identity = IdentityIn(bytes);
  if (identity != kIdentity) {
    reason = identity.empty() ? "carries no build identity: not this program's dialogs' module"
                              : "has the build identity \"" + identity +
                                    "\", another build's than this program's \"" + kIdentity +
                                    "\"";
    return -1;
  }
  const int copy = memfd_create(kModuleName, MFD_CLOEXEC);
  if (copy < 0) {
    reason = "cannot be copied into memory: " + ErrnoText();
    return -1;
  }
  for (std::size_t written = 0; written < bytes.size();) {
    const ssize_t n = write(copy, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      reason = "cannot be copied into memory: " + ErrnoText();
      close(copy);
      return -1;
    }
    written += static_cast<std::size_t>(n);
  }
  return copy;
}

// Loads and starts one candidate; nullptr with the reason.
Toolkit* LoadFrom(const std::filesystem::path& file, Session& session, std::string& reason) {
  const int copy = PrivateCopy(file, reason);
  if (copy < 0) return nullptr;
  // The module's symbols stay its own; it finds the program's through the program.
  void* module = dlopen(("/proc/self/fd/" + std::to_string(copy)).c_str(), RTLD_NOW | RTLD_LOCAL);
  close(copy);  // the mapping keeps the memory file
  if (!module) {
    const char* error = dlerror();
    reason = error ? error : "cannot be loaded";
    return nullptr;
  }
  auto create = reinterpret_cast<CreateToolkitFunction>(dlsym(module, kCreateToolkitSymbol));
  if (!create) {
    reason = "is not the program's dialogs' module";
    return nullptr;
  }
  // Never unloaded: a toolkit cannot be taken down inside a process.
  return create(session, reason);
}
}  // namespace

std::unique_ptr<Toolkit> LoadToolkit(Session& session, std::string& reason) {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    reason = "the program's own path is unknown: " + error.message();
    return nullptr;
  }
  const std::filesystem::path folder = program.parent_path();
  reason.clear();
  for (const std::filesystem::path& candidate :
       {folder / kModuleName, folder / ".." / "lib" / "tobble-screensaver" / kModuleName}) {
    std::string failure;
    if (Toolkit* toolkit = LoadFrom(candidate, session, failure))
      return std::unique_ptr<Toolkit>(toolkit);
    reason += (reason.empty() ? "" : "; ") + candidate.lexically_normal().string() + ": " + failure;
  }
  return nullptr;
}

}  // namespace linuxos
