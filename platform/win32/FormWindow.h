#pragma once
// The native window of a form: one window class for every form, painted with GDI into a back
// buffer, with native child windows for the buttons and radio items. It follows the model's
// changes and reports input back to it (character keys, pointer moves, clicks, close requests).

#include "platform/win32/Win32Api.h"

#include <optional>
#include <string>

#include "forms/Form.h"
#include "forms/Peer.h"
#include "platform/win32/Handles.h"
#include "platform/win32/NativeControls.h"

namespace win32 {

class WindowSystem;

// The off-screen picture of a window's client area that paints go through, kept between paints:
// making one per paint would cost more than a wipe's band takes to draw.
class BackBuffer {
 public:
  // A memory device context of at least this size, made compatible with `like`.
  HDC Prepare(HDC like, int width, int height);

 private:
  UniqueBitmap bitmap_;  // declared first: the context holding it goes first
  UniqueMemoryDc dc_;
  SIZE size_{0, 0};
};

class FormWindow final : public forms::FormPeer {
 public:
  FormWindow(WindowSystem& system, forms::TForm& form);
  ~FormWindow() override;
  FormWindow(const FormWindow&) = delete;
  FormWindow& operator=(const FormWindow&) = delete;

  platform::WindowHandle Handle() override;
  bool HandleAllocated() const override { return window_ != nullptr; }
  void Show() override;
  void Hide() override;
  void Changed() override;
  void Repaint(const forms::TControl& control,
               const std::optional<forms::TRect>& pictureArea) override;

  static void RegisterWindowClass();
  // What the frame of the form's window adds to its client area (see WindowSystem::FormFrame).
  static platform::FrameSize FrameOf(const forms::TForm& form);
  // The form window of this process that `window` is or lies in, or nullptr.
  static FormWindow* OwningForm(HWND window);
  HWND Window() const { return window_; }
  // Whether Tab, the arrows, Enter and Esc belong to the dialog manager: native controls show.
  bool WantsDialogKeys() const { return window_ && natives_.AnyShowing(); }

 private:
  // What the window was last made to show, so that only the model's changes reach it: a frame
  // the user moved, or styles another component set, are left alone otherwise.
  struct Applied {
    forms::TFormBorderStyle border = forms::TFormBorderStyle::bsNone;
    forms::TFormStyle style = forms::TFormStyle::fsNormal;
    forms::TRect bounds;
    std::string caption;
  };

  static LRESULT CALLBACK WindowProc(HWND window, UINT msg, WPARAM wparam, LPARAM lparam);
  // The answer to a message, or nullopt for the default handling.
  std::optional<LRESULT> OnMessage(UINT msg, WPARAM wparam, LPARAM lparam);
  void OnPaint();
  void OnLeftButtonUp(int x, int y);
  bool OnSetCursor();
  void OnActivate(bool active);
  LRESULT OnControlColour(HDC dc, HWND child);
  void OnDestroy();

  void Create();
  void Sync();
  void SyncFrame();
  void SizeLabels();
  bool IsChild() const;
  void FocusControl();

  WindowSystem& system_;
  forms::TForm& form_;
  NativeControls natives_;
  BackBuffer buffer_;
  HWND window_ = nullptr;
  Applied applied_;
  bool syncing_ = false;
  bool destroying_ = false;
  HWND disabledOwner_ = nullptr;  // the window this modal form disabled while it shows
  HWND lastFocus_ = nullptr;      // the native control to give the focus back to
};

}  // namespace win32
