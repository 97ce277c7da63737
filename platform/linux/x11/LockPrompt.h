#pragma once
// The password prompt over the locked saver, drawn by the program itself on its own X
// connection: no toolkit, nothing loaded once the lock is up. Made and measured hidden before
// the screen is covered; while open it holds the keyboard and the pointer, takes every key that
// reached any of our windows since it was asked for, and keeps itself on screen against other
// clients.

#include <glib.h>

#include <memory>
#include <optional>
#include <string>

#include "forms/Controls.h"
#include "platform/linux/Captions.h"
#include "platform/linux/Pam.h"
#include "platform/linux/Secret.h"
#include "platform/linux/x11/KeptWindow.h"
#include "platform/linux/x11/Session.h"
#include "platform/linux/x11/XCanvas.h"

struct _XIM;
struct _XIC;

namespace linuxos {

class LockPrompt final : public GrabHolder {
 public:
  LockPrompt(Session& session, std::string title);
  ~LockPrompt() override;
  LockPrompt(const LockPrompt&) = delete;
  LockPrompt& operator=(const LockPrompt&) = delete;

  // Makes the window (unmapped), the keyboard's text conversion and the fonts, and measures the
  // texts; the prompt is as wide as the first question needs.
  void Prepare(const std::string& firstQuestion);
  // From now on every key press on our windows is the prompt's; then it shows.
  void Open();
  // Shows the question and waits for the answer (Return); nullopt on Escape or after a minute
  // without a key. Keys typed ahead are part of the answer.
  std::optional<Secret> Ask(const std::string& question);
  // A line of PAM's below the answer, until the next question.
  void Tell(const std::string& text);
  // Hands the keyboard back to the saver, hides, and forgets whatever was typed.
  void Close();

  // GrabHolder
  bool Grab(bool blankCursor) override;
  XWindow GrabWindow() const override { return mapped_ ? window_ : 0; }

 private:
  enum class State { Idle, Waiting, Answered, Cancelled };
  void MakeWindow();
  // Another client destroyed the window: a new one takes its place, on screen if it was.
  void Recreate();
  void Layout();
  void OnEvent(union _XEvent& event);
  void OnKey(union _XEvent& event);
  void Append(const char* utf8, int bytes);
  void DeleteLast();
  void Forget();
  void Paint();
  void RestartIdleTimeout();
  void StopIdleTimeout();

  Session& session_;
  std::string title_;
  Captions captions_;
  std::unique_ptr<XCanvas> canvas_;
  KeptWindow kept_;
  _XIM* im_ = nullptr;
  _XIC* ic_ = nullptr;
  XWindow window_ = 0;
  ScreenArea place_;
  int lineHeight_ = 0;
  bool open_ = false;
  bool mapped_ = false;
  bool pushed_ = false;  // on the session's prompt stack (it holds the grab)
  State state_ = State::Idle;
  std::string question_;
  std::string told_;
  // What was typed, never more than PAM takes; wiped whenever it shrinks or goes.
  char typed_[kMostPamAnswerBytes + 1] = {};
  std::size_t typedBytes_ = 0;
  guint idleTimeout_ = 0;
};

}  // namespace linuxos
