#pragma once
// The password prompt over the locked saver, drawn by the program itself on its own X
// connection: no toolkit, nothing loaded once the lock is up. Made and measured hidden before
// the screen is covered; while open it holds the keyboard and the pointer, takes every key that
// reached any of our windows since it was asked for, and keeps itself on screen against other
// clients.

#include <memory>
#include <optional>
#include <string>

#include "forms/Controls.h"
#include "platform/linux/PromptCard.h"
#include "platform/linux/Secret.h"
#include "platform/linux/Unlock.h"
#include "platform/linux/x11/KeptWindow.h"
#include "platform/linux/x11/Session.h"
#include "platform/linux/x11/XCanvas.h"

struct _XIM;
struct _XIC;

namespace linuxos {

class LockPrompt final : public GrabHolder, public UnlockPrompt {
 public:
  LockPrompt(Session& session, std::string title);
  ~LockPrompt() override;
  LockPrompt(const LockPrompt&) = delete;
  LockPrompt& operator=(const LockPrompt&) = delete;

  // Makes the window (unmapped), the keyboard's text conversion and the fonts, and measures the
  // texts; the prompt is as wide as the first question needs.
  void Prepare(const std::string& firstQuestion);
  // From now on every key press on our windows is the prompt's; then it shows.
  void Open() override;
  // Hands the keyboard back to the saver, hides, and forgets whatever was typed.
  void Close() override;

  // GrabHolder
  bool Grab(bool blankCursor) override;
  XWindow GrabWindow() const override { return mapped_ ? window_ : 0; }

 private:
  void MakeWindow();
  // Another client destroyed the window: a new one takes its place, on screen if it was.
  void Recreate();
  void Layout();
  void OnEvent(union _XEvent& event);
  void OnKey(union _XEvent& event);
  void Refresh() override { Paint(); }
  void Paint();

  Session& session_;
  std::string title_;
  PromptCard card_;
  std::unique_ptr<XCanvas> canvas_;
  KeptWindow kept_;
  _XIM* im_ = nullptr;
  _XIC* ic_ = nullptr;
  XWindow window_ = 0;
  ScreenArea place_;
  bool open_ = false;
  bool mapped_ = false;
  bool pushed_ = false;  // on the session's prompt stack (it holds the grab)
};

}  // namespace linuxos
