// lockhost: the smallest Wayland compositor the saver's lock tests need, written for them because
// no compositor Debian 12 ships offers the session-lock protocol (the one that keeps a session
// locked even when the locking program dies). It shows nothing; it offers wl_compositor, wl_shm,
// one wl_output per --output, a seat whose keyboard and pointer do what the test asks, the
// session lock and the layer shell, and it tells the test what each output shows.
//
//   lockhost [--output WxH]... [--refuse-lock] [--spawn PROGRAM ARGS...]
//
// It prints "ready <socket name>" (the socket is in $XDG_RUNTIME_DIR), then answers each command
// line on standard input with one line: "ok ...", "error ..." or, for `state`, a JSON object.
//   state                      the lock, its client and what each output shows
//   key KEYSYM...              presses and releases keys (xkb names: Return, a, A, space...)
//   type TEXT                  types the rest of the line
//   motion X Y                 moves the pointer to X,Y on the desktop (the outputs side by side
//                              from 0,0): onto the surface the output there shows, entering it
//                              first if the pointer was not on it
//   add_output WxH             answers the new output's name
//   remove_output NAME
//   snapshot NAME FILE.ppm     the picture the output shows
//   refuse_lock on|off         whether the next lock gets `finished` instead of `locked`
// --spawn runs a program the way a locker runs its background: on a connection of its own, passed
// in WAYLAND_SOCKET. End of input ends the compositor.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xkbcommon/xkbcommon.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "Host.h"

namespace {

struct Spawned {
  pid_t pid = -1;
  bool running = false;
  int exitStatus = -1;
  wl_event_source* reaper = nullptr;
};
Spawned spawned;
std::string input;

bool parseSize(const std::string& text, int& width, int& height) {
  char extra;
  return std::sscanf(text.c_str(), "%dx%d%c", &width, &height, &extra) == 2 && width > 0 &&
         height > 0 && width <= 8192 && height <= 8192;
}

const char* boolean(bool value) { return value ? "true" : "false"; }

std::string stateJson() {
  std::ostringstream out;
  Surface* focus = host.keyboardFocus();
  out << "{\"locked\": " << boolean(host.locked)
      << ", \"lock_refused\": " << boolean(host.lockRefused)
      << ", \"unlocked\": " << boolean(host.unlocked)
      << ", \"client_alive\": " << boolean(host.lockClientAlive)
      << ", \"clients\": " << host.clients << ", \"focus\": "
      << (!focus            ? "null"
          : focus->lockRole ? "\"lock\""
                            : "\"layer\"")
      << ", \"outputs\": [";
  const char* separator = "";
  for (auto& o : host.outputs) {
    if (o.removed) continue;
    int layers = 0;
    for (auto* l : host.layerSurfaces) layers += l->output == &o && !l->closed;
    bool lockSurface = false;
    for (auto* l : host.lockSurfaces)
      lockSurface |= l->output == &o && l->lock && l->lock == host.lock;
    out << separator << "{\"name\": \"" << o.name << "\", \"width\": " << o.width
        << ", \"height\": " << o.height << ", \"has_lock_surface\": " << boolean(lockSurface)
        << ", \"committed\": " << boolean(host.shownOn(o) != nullptr)
        << ", \"layer_surfaces\": " << layers << "}";
    separator = ", ";
  }
  out << "], \"spawned\": ";
  if (spawned.pid < 0)
    out << "null";
  else
    out << "{\"pid\": " << spawned.pid << ", \"running\": " << boolean(spawned.running)
        << ", \"exit_status\": " << spawned.exitStatus << "}";
  out << "}";
  return out.str();
}

std::string snapshot(const std::string& name, const std::string& path) {
  Output* o = host.findOutput(name);
  if (!o) return "error no output " + name;
  Surface* s = host.shownOn(*o);
  if (!s) return "error " + name + " shows nothing";
  std::ofstream file(path, std::ios::binary);
  file << "P6\n" << s->width << " " << s->height << "\n255\n";
  for (uint32_t p : s->pixels) {
    const char rgb[3] = {static_cast<char>(p >> 16), static_cast<char>(p >> 8),
                         static_cast<char>(p)};
    file.write(rgb, 3);
  }
  return file ? "ok" : "error cannot write " + path;
}

std::string typeKeys(const std::vector<uint32_t>& keysyms) {
  std::string error;
  return sendKeysyms(keysyms, error) ? "ok" : "error " + error;
}

std::string run(const std::string& line) {
  std::istringstream words(line);
  std::string command, arg;
  words >> command;
  if (command == "state") return stateJson();
  if (command == "key") {
    std::vector<uint32_t> keysyms;
    while (words >> arg) {
      xkb_keysym_t keysym = xkb_keysym_from_name(arg.c_str(), XKB_KEYSYM_NO_FLAGS);
      if (keysym == XKB_KEY_NoSymbol) return "error no keysym " + arg;
      keysyms.push_back(keysym);
    }
    return typeKeys(keysyms);
  }
  if (command == "type") {
    std::vector<uint32_t> keysyms;
    const std::string text = line.size() > 5 ? line.substr(5) : "";
    for (unsigned char c : text) {
      if (c >= 0x80) return "error type takes ASCII text";
      keysyms.push_back(xkb_utf32_to_keysym(c));
    }
    return typeKeys(keysyms);
  }
  if (command == "motion") {
    int x, y;
    std::string error;
    if (!(words >> x >> y)) return "error motion X Y";
    return movePointer(x, y, error) ? "ok" : "error " + error;
  }
  if (command == "add_output") {
    int width, height;
    if (!(words >> arg) || !parseSize(arg, width, height)) return "error add_output WxH";
    return "ok " + host.addOutput(width, height).name;
  }
  if (command == "remove_output") {
    words >> arg;
    return host.removeOutput(arg) ? "ok" : "error no output " + arg;
  }
  if (command == "snapshot") {
    std::string path;
    if (!(words >> arg >> path)) return "error snapshot NAME FILE";
    return snapshot(arg, path);
  }
  if (command == "refuse_lock") {
    words >> arg;
    if (arg != "on" && arg != "off") return "error refuse_lock on|off";
    host.refuseLock = arg == "on";
    return "ok";
  }
  return "error unknown command " + command;
}

int onInput(int fd, uint32_t, void*) {
  char chunk[4096];
  ssize_t n = read(fd, chunk, sizeof chunk);
  if (n <= 0) {
    wl_display_terminate(host.display);
    return 0;
  }
  input.append(chunk, static_cast<size_t>(n));
  for (size_t end; (end = input.find('\n')) != std::string::npos;) {
    const std::string line = input.substr(0, end);
    input.erase(0, end + 1);
    std::printf("%s\n", run(line).c_str());
    std::fflush(stdout);
    wl_display_flush_clients(host.display);
  }
  return 0;
}

int onChild(int, void*) {
  int status;
  while (spawned.running && waitpid(spawned.pid, &status, WNOHANG) == spawned.pid) {
    spawned.running = false;
    spawned.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  return 0;
}

// The child gets its end of a socket pair as WAYLAND_SOCKET, as a locker hands its background a
// connection: it cannot reach the compositor any other way.
void spawn(char** argv) {
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
    throw std::runtime_error("socketpair");
  if (!wl_client_create(host.display, pair[0])) throw std::runtime_error("wl_client_create");
  spawned.reaper = wl_event_loop_add_signal(host.loop, SIGCHLD, onChild, nullptr);  // blocks it
  spawned.pid = fork();
  if (spawned.pid == 0) {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    dup2(STDERR_FILENO, STDOUT_FILENO);  // standard output is the test's control channel
    int fd = dup(pair[1]);               // dup drops close-on-exec
    setenv("WAYLAND_SOCKET", std::to_string(fd).c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    execvp(argv[0], argv);
    std::perror(argv[0]);
    _exit(127);
  }
  if (spawned.pid < 0) throw std::runtime_error("fork");
  spawned.running = true;
  close(pair[1]);
}

void countClients() {
  static wl_listener created;
  created.notify = [](wl_listener*, void* data) {
    ++host.clients;
    auto* gone = new wl_listener;
    gone->notify = [](wl_listener* self, void*) {
      --host.clients;
      delete self;
    };
    wl_client_add_destroy_listener(static_cast<wl_client*>(data), gone);
  };
  wl_display_add_client_created_listener(host.display, &created);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::pair<int, int>> sizes;
  char** spawnArgv = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    int width, height;
    if (arg == "--output" && i + 1 < argc && parseSize(argv[i + 1], width, height)) {
      sizes.emplace_back(width, height);
      ++i;
    } else if (arg == "--refuse-lock") {
      host.refuseLock = true;
    } else if (arg == "--spawn" && i + 1 < argc) {
      spawnArgv = argv + i + 1;
      break;
    } else {
      std::fprintf(stderr,
                   "usage: lockhost [--output WxH]... [--refuse-lock] [--spawn PROGRAM ARGS...]\n");
      return 2;
    }
  }
  if (sizes.empty()) sizes.emplace_back(1024, 768);

  try {
    host.display = wl_display_create();
    host.loop = wl_display_get_event_loop(host.display);
    const char* socket = wl_display_add_socket_auto(host.display);
    if (!socket) throw std::runtime_error("no Wayland socket (is XDG_RUNTIME_DIR set?)");
    countClients();
    createCompositorGlobals();
    createShellGlobals();
    createSeatGlobal();
    for (auto [width, height] : sizes) host.addOutput(width, height);
    wl_event_source* control =
        wl_event_loop_add_fd(host.loop, STDIN_FILENO, WL_EVENT_READABLE, onInput, nullptr);
    if (spawnArgv) spawn(spawnArgv);
    std::printf("ready %s\n", socket);
    std::fflush(stdout);
    wl_display_run(host.display);
    wl_event_source_remove(control);
    if (spawned.reaper) wl_event_source_remove(spawned.reaper);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "lockhost: %s\n", e.what());
    return 1;
  }
  if (spawned.running) kill(spawned.pid, SIGTERM);
  wl_display_destroy_clients(host.display);
  wl_display_destroy(host.display);
  return 0;
}
