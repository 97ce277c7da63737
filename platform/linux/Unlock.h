#pragma once
// The unlock of a locked saver, whichever window system shows its prompt: the user answers the
// prompt, PAM checks the answer (and asks again through the prompt if it wants more), and a lock
// whose check cannot even run stays locked.

#include <optional>
#include <string>

#include "platform/linux/Pam.h"
#include "platform/linux/PromptAnswer.h"
#include "platform/linux/Secret.h"

namespace linuxos {

inline constexpr const char* kUnlockTitle = "Tobble screen saver password";

// A prompt over the locked saver: the question, the answer being typed, and a line of PAM's.
class UnlockPrompt {
 public:
  virtual ~UnlockPrompt() = default;
  // From now on every key is the prompt's; then it shows.
  virtual void Open() = 0;
  // Shows the question and waits for the answer (Return); nullopt on Escape or after a minute
  // without a key. Keys typed ahead are part of the answer.
  std::optional<Secret> Ask(const std::string& question);
  // A line of PAM's below the answer, until the next question.
  void Tell(const std::string& text);
  // Hands the keys back to the saver, hides, and forgets whatever was typed.
  virtual void Close() = 0;

 protected:
  // Paints the prompt as it now is.
  virtual void Refresh() = 0;

  std::string question_;
  std::string told_;
  PromptAnswer answer_{[this] { Refresh(); }};
};

std::string UnlockQuestion();

enum class UnlockOutcome { GaveUp, Refused, Unlocked };

// Asks for the user's password on `prompt` and has `pam` check it.
UnlockOutcome Unlock(PamLock& pam, UnlockPrompt& prompt);

// Before anything is on screen: a lock that cannot hold is no lock, and the user hears why (on
// standard error and in the user's log). Ends the program with a failure status.
[[noreturn]] void RefuseToLock(const std::string& reason);

}  // namespace linuxos
