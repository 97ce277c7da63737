/*
 * Runs PAM transactions for the current user, either a lock's, which is kept open between
 * attempts, or a single password change. Both begin through the same helper, which registers one
 * conversation callback; PAM calls it back during authentication or the change, and it passes
 * questions and texts to the caller's prompts. A lock's failed attempt closes its transaction and
 * opens another, so a handle normally waits for the next try.
 */
#include "platform/linux/Pam.h"

#include <pwd.h>
#include <security/pam_appl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace linuxos {

// Ties the header's constant to PAM's own limit at build time: 512 - 1 = 511, one byte being left
// for the terminator.
static_assert(kMostPamAnswerBytes == PAM_MAX_RESP_SIZE - 1);

namespace {
constexpr const char* kService = "tobble-screensaver";

// Entries not answered yet are null, because the array comes zeroed from calloc, so a half-filled
// array can be released too. Answers are wiped before they are freed, as they may be passwords.
void FreeResponses(pam_response* responses, int count) {
  for (int i = 0; i < count; ++i) {
    if (responses[i].resp) {
      explicit_bzero(responses[i].resp, std::strlen(responses[i].resp));
      std::free(responses[i].resp);
    }
  }
  std::free(responses);
}

// `data` points to the pointer to the prompts of the attempt under way (none between attempts).
int Converse(int count, const pam_message** messages, pam_response** out, void* data) {
  // The extra indirection lets one transaction serve several attempts: PAM keeps the same address
  // throughout, while the pointer stored there changes with each attempt.
  const PamPrompts* current = *static_cast<const PamPrompts* const*>(data);
  if (!current) return PAM_CONV_ERR;
  const PamPrompts& prompts = *current;
  if (count <= 0 || count > PAM_MAX_NUM_MSG) return PAM_CONV_ERR;
  auto* responses = static_cast<pam_response*>(std::calloc(count, sizeof(pam_response)));
  if (!responses) return PAM_BUF_ERR;
  for (int i = 0; i < count; ++i) {
    const pam_message& message = *messages[i];
    const std::string text = message.msg ? message.msg : "";
    switch (message.msg_style) {
      case PAM_PROMPT_ECHO_OFF:
      case PAM_PROMPT_ECHO_ON: {
        std::optional<Secret> answer = prompts.ask(text, message.msg_style == PAM_PROMPT_ECHO_OFF);
        if (!answer) {
          FreeResponses(responses, count);
          return PAM_CONV_ERR;
        }
        // PAM frees (and overwrites) the copy it is given; ours is wiped as `answer` goes.
        responses[i].resp = strdup(answer->c_str());
        if (!responses[i].resp) {
          FreeResponses(responses, count);
          return PAM_BUF_ERR;
        }
        break;
      }
      case PAM_ERROR_MSG:
      case PAM_TEXT_INFO:
        if (prompts.tell) prompts.tell(text);
        break;
      default:
        FreeResponses(responses, count);
        return PAM_CONV_ERR;
    }
  }
  *out = responses;
  return PAM_SUCCESS;
}

// `prompts` must stay valid until pam_end, since PAM holds the address and reads through it at
// every question.
int Begin(const PamPrompts* const* prompts, pam_handle_t** handle) {
  const std::string user = CurrentUserName();
  if (user.empty()) return PAM_USER_UNKNOWN;
  // PAM keeps its own copy of the conversation.
  const pam_conv conversation{&Converse, const_cast<PamPrompts**>(prompts)};
  const int status = pam_start(kService, user.c_str(), &conversation, handle);
  if (status != PAM_SUCCESS && *handle) {
    pam_end(*handle, status);
    *handle = nullptr;
  }
  return status;
}
}  // namespace

std::string CurrentUserName() {
  const passwd* entry = getpwuid(getuid());
  return entry && entry->pw_name ? entry->pw_name : "";
}

PamLock::~PamLock() { End(PAM_SUCCESS); }

void PamLock::End(int status) {
  if (handle_) pam_end(handle_, status);
  handle_ = nullptr;
}

bool PamLock::Start(std::string& reason) {
  // Repeated calls are harmless: a transaction already open is kept, so Authenticate can call this
  // whether or not the lock started one earlier.
  if (handle_) return true;
  const int status = Begin(&prompts_, &handle_);
  if (status == PAM_SUCCESS) return true;
  reason = std::string("PAM cannot start the service \"") + kService + "\" for user \"" +
           CurrentUserName() + "\": " + pam_strerror(nullptr, status);
  return false;
}

PamOutcome PamLock::Authenticate(const PamPrompts& prompts) {
  PamOutcome outcome;
  std::string reason;
  if (!Start(reason)) {
    outcome.error = reason;
    return outcome;
  }
  outcome.started = true;
  prompts_ = &prompts;
  int status = pam_authenticate(handle_, 0);
  // A password due for a change still unlocks the screen; a locked account does not.
  if (status == PAM_SUCCESS) {
    status = pam_acct_mgmt(handle_, 0);
    if (status == PAM_NEW_AUTHTOK_REQD) status = PAM_SUCCESS;
  }
  // The result is ignored, so a failure to refresh credentials doesn't keep the screen locked.
  if (status == PAM_SUCCESS) pam_setcred(handle_, PAM_REFRESH_CRED);
  prompts_ = nullptr;
  outcome.succeeded = status == PAM_SUCCESS;
  if (outcome.succeeded) return outcome;
  // Read while the handle is still open, because End closes it and sets it to null.
  outcome.error = pam_strerror(handle_, status);
  // A transaction that failed is not tried again; the next attempt gets a fresh one, started
  // now rather than when the user next types.
  End(status);
  // If the restart fails, its reason joins the error, and the next attempt tries to start again.
  if (!Start(reason)) outcome.error += "; " + reason;
  return outcome;
}

PamOutcome PamChangePassword(const PamPrompts& prompts) {
  PamOutcome outcome;
  const PamPrompts* current = &prompts;
  pam_handle_t* handle = nullptr;
  if (Begin(&current, &handle) != PAM_SUCCESS) return outcome;
  outcome.started = true;
  const int status = pam_chauthtok(handle, 0);
  outcome.succeeded = status == PAM_SUCCESS;
  if (!outcome.succeeded) outcome.error = pam_strerror(handle, status);
  pam_end(handle, status);
  return outcome;
}

}  // namespace linuxos
