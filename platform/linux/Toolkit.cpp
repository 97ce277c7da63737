#include "platform/linux/Toolkit.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace linuxos {

namespace {
constexpr const char* kModuleName = "tobble-screensaver-gtk.so";
}  // namespace

std::unique_ptr<Toolkit> LoadToolkit(Session& session) {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  const std::filesystem::path folder = program.parent_path();
  std::string reason = "the program's own path is unknown";
  for (const std::filesystem::path& candidate :
       {folder / kModuleName, folder / ".." / "lib" / "tobble-screensaver" / kModuleName}) {
    if (error) break;
    // The module's symbols stay its own; it finds the program's through the program.
    void* module = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
      reason = dlerror();
      continue;
    }
    auto create = reinterpret_cast<CreateToolkitFunction>(dlsym(module, kCreateToolkitSymbol));
    if (!create) {
      reason = candidate.string() + " is not the program's toolkit module";
      continue;
    }
    // Never unloaded: a toolkit cannot be taken down inside a process.
    return std::unique_ptr<Toolkit>(create(session));
  }
  std::fprintf(stderr, "tobble-screensaver: cannot load the dialogs' toolkit: %s\n",
               reason.c_str());
  std::exit(1);
}

}  // namespace linuxos
