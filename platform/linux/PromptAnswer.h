#pragma once
// What the lock's prompt does with keys, whichever window system delivers them: the answer typed
// so far (never more than PAM takes, wiped whenever it shrinks or goes), Return to answer, Escape
// or a minute without a key to give up, and the wait for either in the main loop. Keys come as
// keysyms, which X11 and xkb number alike, with the text they type in UTF-8.

#include <glib.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/linux/LaterCall.h"
#include "platform/linux/Pam.h"
#include "platform/linux/Secret.h"

namespace linuxos {

class PromptAnswer {
 public:
  // `changed` runs after every key that reached the prompt: it paints the bullets again.
  explicit PromptAnswer(std::function<void()> changed) : changed_(std::move(changed)) {}
  ~PromptAnswer();
  PromptAnswer(const PromptAnswer&) = delete;
  PromptAnswer& operator=(const PromptAnswer&) = delete;

  // Runs the main loop until the answer (Return), or nullopt on Escape or after a minute without
  // a key. Keys typed before the wait are part of the answer; the answer is forgotten after.
  std::optional<Secret> Wait();
  void OnKey(std::uint32_t keysym, const char* utf8, int bytes);
  // Gives up a wait in progress, as Escape does.
  void Cancel();
  void Forget();
  // How many characters were typed: the bullets to show.
  std::size_t Characters() const;

 private:
  enum class State { Idle, Waiting, Answered, Cancelled };
  void Append(const char* utf8, int bytes);
  void DeleteLast();

  std::function<void()> changed_;
  State state_ = State::Idle;
  char typed_[kMostPamAnswerBytes + 1] = {};
  std::size_t typedBytes_ = 0;
  LaterCall idleTimeout_{G_PRIORITY_DEFAULT, [this] { Cancel(); }};
};

}  // namespace linuxos
