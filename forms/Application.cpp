/*
 * Owns the program's forms and runs its message loop through the platform's window service. The
 * first form adopted becomes the main form, which Run may show before it loops until termination
 * is requested. Each application object remembers the one that was current before it and puts it
 * back when it is destroyed.
 */
#include "forms/Application.h"

#include "platform/Platform.h"

namespace forms {

TApplication* Application = nullptr;

TApplication::TApplication() : previous_(Application) { Application = this; }

TApplication::~TApplication() {
  // The forms go while the global pointer is still untouched, so their clean-up can use it.
  DestroyForms();
  if (Application == this) Application = previous_;
}

void TApplication::SetTitle(const std::string& title) {
  title_ = title;
  platform::Services().Windows().SetApplicationTitle(title);
}

void TApplication::Adopt(std::unique_ptr<TForm> form) {
  if (!mainForm_) {
    form->Handle();
    mainForm_ = form.get();
  }
  forms_.push_back(std::move(form));
}

void TApplication::Run() {
  if (mainForm_ && !terminated_ && mainForm_->DesignVisible &&
      mainForm_->WindowState() != TWindowState::wsMinimized)
    mainForm_->Show();
  platform::Services().Windows().RunLoop([this] { return terminated_; });
}

void TApplication::ProcessMessages() { platform::Services().Windows().ProcessMessages(); }

platform::WindowHandle TApplication::Handle() {
  return platform::Services().Windows().ApplicationWindow();
}

void TApplication::ShowException(const std::string& message) {
  platform::Services().ShowException(message);
}

void TApplication::DestroyForms() {
  while (!forms_.empty()) {
    // The form leaves the list before it is destroyed, so code run by its destructor does not find
    // it in Forms().
    std::unique_ptr<TForm> last = std::move(forms_.back());
    forms_.pop_back();
    if (last.get() == mainForm_) mainForm_ = nullptr;
    last.reset();
  }
}

}  // namespace forms
