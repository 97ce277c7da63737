#pragma once

namespace forms {
class TApplication;
}

namespace host {
// The program block: the guards that decide whether this copy runs, the application title, the
// two forms and the message loop. Returns the exit status, always 0. The forms stay with
// `application`, which destroys them when the program ends.
int RunProgram(forms::TApplication& application);
}  // namespace host
