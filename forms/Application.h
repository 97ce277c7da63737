#pragma once
// The application object: title, form creation, the message loop and termination.

#include <memory>
#include <string>
#include <vector>

#include "forms/Form.h"

namespace forms {

class TApplication {
 public:
  TApplication();
  ~TApplication();

  void Initialize() {}
  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& title);

  // Creates a form of class T owned by the application. The first form created becomes the main
  // form (its window is created then).
  template <class T>
  void CreateForm(T*& reference) {
    auto form = std::make_unique<T>(nullptr);
    reference = form.get();
    form->FinishCreation();
    Adopt(std::move(form));
  }

  // Runs the message loop until termination is requested; a request made before returns at once.
  void Run();
  void Terminate() { terminated_ = true; }
  bool Terminated() const { return terminated_; }
  void ProcessMessages();
  platform::WindowHandle Handle();
  TForm* MainForm() const { return mainForm_; }
  const std::vector<std::unique_ptr<TForm>>& Forms() const { return forms_; }
  void ShowException(const std::string& message);
  // Destroys the forms, last created first (the end of the program).
  void DestroyForms();

 private:
  void Adopt(std::unique_ptr<TForm> form);
  TApplication* previous_;  // the application object this one stands in for, if any
  std::string title_;
  bool terminated_ = false;
  TForm* mainForm_ = nullptr;
  std::vector<std::unique_ptr<TForm>> forms_;
};

// The one application object of the program, as the forms know it.
extern TApplication* Application;

}  // namespace forms
