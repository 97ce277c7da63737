#pragma once
// Who holds the keyboard and the pointer, as plain rules over our windows: the newest prompt
// shown over the saver, else the full-screen saver window while the saver runs, else nobody.
// The cursor over the saver is blank while the cursor counter hides it and no prompt is up.
// The window system only carries the decisions out.

#include <functional>
#include <vector>

namespace linuxos {

using XWindow = unsigned long;  // an X window number (XID)

// Whatever can hold the keyboard and the pointer: the saver window, a prompt shown over it.
class GrabHolder {
 public:
  virtual ~GrabHolder() = default;
  // False while another client holds them or the window is not on screen yet.
  virtual bool Grab(bool blankCursor) = 0;
  virtual XWindow GrabWindow() const = 0;
};

// What the rules ask of the window system.
class InputDevices {
 public:
  virtual ~InputDevices() = default;
  // Lets go of the keyboard and the pointer.
  virtual void Release() = 0;
  // Calls GrabRules::Update again a little later: another client kept the grab from us.
  virtual void RetrySoon() = 0;
};

class GrabRules {
 public:
  explicit GrabRules(InputDevices& devices) : devices_(devices) {}

  // The full-screen saver window while it is on screen, or nullptr; asked at every decision.
  std::function<GrabHolder*()> fullScreen;

  void SetSaverRunning(bool running);
  bool SaverRunning() const { return saverRunning_; }
  void SetCursorHidden(bool hidden);
  void PushPrompt(GrabHolder* prompt);
  void PopPrompt(GrabHolder* prompt);
  bool PromptUp() const { return !prompts_.empty(); }
  // A holder that is going away (its window destroyed) does not stay the holder.
  void Forget(GrabHolder* holder);
  // Decides again: after a window was mapped, unmapped or destroyed, or a retry. Every holder
  // grabs on our one connection, so the grab moves to the new holder as it succeeds and stays
  // with the old one until then: no key slips out to another client in between.
  void Update();

  GrabHolder* Holder() const { return grabbed_; }

 private:
  GrabHolder* Target() const;
  void Release();

  InputDevices& devices_;
  bool saverRunning_ = false;
  bool cursorHidden_ = false;
  std::vector<GrabHolder*> prompts_;
  GrabHolder* grabbed_ = nullptr;
  bool grabbedBlank_ = false;
};

}  // namespace linuxos
