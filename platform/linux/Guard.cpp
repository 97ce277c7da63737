#include "platform/linux/Guard.h"

#include <glib-unix.h>
#include <glib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>

namespace linuxos {

namespace {
// Handles are descriptors plus one: 0 stays free to mean "no guard".
std::intptr_t HandleOf(int fd) { return fd + 1; }
int FdOf(std::intptr_t handle) { return static_cast<int>(handle - 1); }

socklen_t AbstractAddress(const std::string& place, const std::string& name,
                          sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  // sun_path[0] stays NUL: the abstract namespace, no file in the file system.
  const std::string id =
      "orvane-guard/" + std::to_string(getuid()) + "/" + place + "/" + name;
  const std::size_t length = std::min(id.size(), sizeof address.sun_path - 1);
  std::memcpy(address.sun_path + 1, id.data(), length);
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
}

// Whether the socket holding the name belongs to one of our own processes. Abstract names
// carry no permissions, so another user could take ours to keep the saver from starting.
bool HeldByThisUser(const sockaddr_un& address, socklen_t length) {
  const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (probe < 0) return true;
  bool ours = true;
  if (connect(probe, reinterpret_cast<const sockaddr*>(&address), length) == 0) {
    ucred peer{};
    socklen_t size = sizeof peer;
    if (getsockopt(probe, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0) ours = peer.uid == getuid();
  } else if (errno == ECONNREFUSED) {
    ours = false;  // bound but not listening: not a guard of ours
  }
  close(probe);
  return ours;
}
}  // namespace

Guard::~Guard() {
  if (acceptSource_) g_source_remove(acceptSource_);
}

platform::GuardService::Result Guard::CreateGuard(const std::string& name) {
  sockaddr_un address;
  const socklen_t length = AbstractAddress(place_, name, address);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return Result{0, false};
  if (bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0) {
    if (listen(fd, 8) != 0) return Result{HandleOf(fd), false};
    // Later copies connect to ask who holds the name; their connections are taken off the
    // queue at once so it never fills.
    acceptSource_ = g_unix_fd_add(
        fd, G_IO_IN,
        [](gint listener, GIOCondition, gpointer) -> gboolean {
          const int connection = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
          if (connection >= 0) close(connection);
          return G_SOURCE_CONTINUE;
        },
        nullptr);
    return Result{HandleOf(fd), false};
  }
  const bool exists = errno == EADDRINUSE && HeldByThisUser(address, length);
  return Result{HandleOf(fd), exists};
}

void Guard::CloseGuard(std::intptr_t handle) {
  if (handle > 0) close(FdOf(handle));
}

}  // namespace linuxos
