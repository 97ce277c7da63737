#include "platform/linux/FormMessages.h"

namespace linuxos {

bool HandleFormMessage(forms::TForm& form, WindowProcs& procs, platform::WindowHandle window,
                       platform::TMessage& message) {
  message.Result = 0;
  switch (message.Msg) {
    case platform::WM_CHAR:
      form.KeyPress(static_cast<char>(message.WParam));
      return true;
    case platform::WM_MOUSEMOVE:
      form.MouseMove(PointX(message.LParam), PointY(message.LParam));
      return true;
    case platform::WM_LBUTTONUP:
      // Labels and pictures are painted, not widgets: their clicks are found here.
      form.MouseClick(PointX(message.LParam), PointY(message.LParam));
      return true;
    case platform::WM_SYSCOMMAND:
      // The close box arrives as SC_CLOSE; SC_SCREENSAVE would start a screen saver, which
      // nothing on X11 asks of a window.
      if ((message.WParam & 0xFFF0) == platform::SC_CLOSE)
        procs.Send(window, platform::WM_CLOSE, 0, 0);
      return true;
    case platform::WM_CLOSE:
      form.Close();
      return true;
    default:
      return false;
  }
}

}  // namespace linuxos
