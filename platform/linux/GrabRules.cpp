/*
 * Records each change of state first, then lets Update compare the wanted holder and cursor with
 * the last successful grab and act only on a difference.
 */
#include "platform/linux/GrabRules.h"

#include <algorithm>

namespace linuxos {

void GrabRules::SetSaverRunning(bool running) {
  saverRunning_ = running;
  Update();
}

void GrabRules::SetCursorHidden(bool hidden) {
  cursorHidden_ = hidden;
  Update();
}

void GrabRules::PushPrompt(GrabHolder* prompt) {
  prompts_.push_back(prompt);
  Update();
}

void GrabRules::PopPrompt(GrabHolder* prompt) {
  std::erase(prompts_, prompt);
  if (grabbed_ == prompt && !Target()) Release();
  Update();
}

void GrabRules::Forget(GrabHolder* holder) {
  std::erase(prompts_, holder);
  if (grabbed_ != holder) return;
  // Must come before Update: if the next holder's grab failed, grabbed_ would keep pointing at the
  // departing one.
  Release();
  Update();
}

GrabHolder* GrabRules::Target() const {
  if (!prompts_.empty()) return prompts_.back();
  if (!saverRunning_ || !fullScreen) return nullptr;
  return fullScreen();
}

void GrabRules::Update() {
  GrabHolder* target = Target();
  // A prompt shows the pointer: it may be needed there.
  const bool blank = cursorHidden_ && prompts_.empty();
  // Comparing blank too makes an unchanged holder grab again when only the cursor changes, say
  // from hidden to shown.
  if (target == grabbed_ && blank == grabbedBlank_) return;
  if (!target) {
    Release();
    return;
  }
  if (target->Grab(blank)) {
    grabbed_ = target;
    grabbedBlank_ = blank;
  } else {
    // grabbed_ and grabbedBlank_ stay unchanged, so the retry still sees the difference.
    devices_.RetrySoon();  // mapping the window decides again too
  }
}

void GrabRules::Release() {
  if (!grabbed_) return;
  devices_.Release();
  grabbed_ = nullptr;
  grabbedBlank_ = false;
}

}  // namespace linuxos
