/*
 * Starts xdg-open on the given file as a child process and returns without waiting for it, so the
 * result tells only whether the start worked, not whether the file opened.
 */
#include "platform/linux/Shell.h"

#include <glib.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

extern char** environ;

namespace linuxos {

namespace {
constexpr std::intptr_t kStarted = 42;
constexpr std::intptr_t kFileNotFound = 2;
constexpr std::intptr_t kNoAssociation = 31;
}  // namespace

std::intptr_t Shell::ShellExecute(platform::WindowHandle, const std::string& verb,
                                  const std::string& file, const std::string&,
                                  const std::string& directory, int) {
  if (!verb.empty() && verb != "open") return kNoAssociation;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Applies in the child only; this process keeps its own working directory.
  if (!directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  std::string program = "xdg-open";
  // argv takes non-const pointers, so both strings are local copies.
  std::string argument = file;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  const int error = posix_spawnp(&pid, "xdg-open", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns its error code instead of setting errno.
  if (error != 0) return error == ENOENT ? kFileNotFound : kNoAssociation;
  // Reaped by the main loop when it ends, so it does not linger as a zombie.
  g_child_watch_add(pid, [](GPid child, gint, gpointer) { g_spawn_close_pid(child); }, nullptr);
  return kStarted;
}

}  // namespace linuxos
