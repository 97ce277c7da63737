#include "platform/linux/PromptAnswer.h"

#include <X11/keysym.h>
#include <string.h>

#include <algorithm>
#include <cstring>

namespace linuxos {

namespace {
// A prompt left alone this long is cancelled, so the saver goes on and the screen stays locked.
constexpr unsigned kIdleTimeoutMs = 60 * 1000;

bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
}  // namespace

PromptAnswer::~PromptAnswer() { Forget(); }

std::optional<Secret> PromptAnswer::Wait() {
  state_ = State::Waiting;
  idleTimeout_.Restart(kIdleTimeoutMs);
  while (state_ == State::Waiting) g_main_context_iteration(nullptr, TRUE);
  idleTimeout_.Cancel();
  std::optional<Secret> answer;
  if (state_ == State::Answered) answer.emplace(typed_);
  state_ = State::Idle;
  // Keys typed from here on belong to the next question, if PAM asks one.
  Forget();
  return answer;
}

void PromptAnswer::OnKey(std::uint32_t keysym, const char* utf8, int bytes) {
  if (state_ == State::Waiting) idleTimeout_.Restart(kIdleTimeoutMs);
  switch (keysym) {
    case XK_Return:
    case XK_KP_Enter:
      if (state_ == State::Waiting) state_ = State::Answered;
      break;
    case XK_Escape:
      Cancel();
      break;
    case XK_BackSpace:
      DeleteLast();
      break;
    default:
      // Control characters (Tab, Delete...) are no part of a password typed here.
      if (bytes > 0 && static_cast<unsigned char>(utf8[0]) >= 0x20 && utf8[0] != 0x7F)
        Append(utf8, bytes);
      break;
  }
  if (changed_) changed_();
}

void PromptAnswer::Cancel() {
  if (state_ == State::Waiting) state_ = State::Cancelled;
}

void PromptAnswer::Append(const char* utf8, int bytes) {
  // A character that would not fit PAM whole is left out, as is all typed after it.
  if (typedBytes_ + bytes > kMostPamAnswerBytes) return;
  std::memcpy(typed_ + typedBytes_, utf8, bytes);
  typedBytes_ += bytes;
  typed_[typedBytes_] = '\0';
}

void PromptAnswer::DeleteLast() {
  while (typedBytes_ > 0) {
    const char removed = typed_[--typedBytes_];
    typed_[typedBytes_] = '\0';
    if (!IsUtf8Continuation(removed)) break;
  }
}

void PromptAnswer::Forget() {
  explicit_bzero(typed_, sizeof typed_);
  typedBytes_ = 0;
}

std::size_t PromptAnswer::Characters() const {
  return static_cast<std::size_t>(
      std::count_if(typed_, typed_ + typedBytes_, [](char c) { return !IsUtf8Continuation(c); }));
}

}  // namespace linuxos
