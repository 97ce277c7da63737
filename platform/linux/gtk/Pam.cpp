/*
 * Runs PAM transactions for the current user, either to check a password or to change it. Each
 * entry point passes its PAM calls as a function to Transaction, which opens the handle, runs them
 * and closes it again. While they run, PAM calls back into Converse, which puts PAM's questions to
 * the caller's PamPrompts and returns the answers in memory that PAM then owns.
 */
#include "platform/linux/Pam.h"

#include <security/pam_appl.h>

#include <cstdlib>
#include <cstring>

namespace linuxos {

namespace {
constexpr const char* kService = "tobble-screensaver";

// Wipes each answer before freeing it; explicit_bzero is used because a plain memset just before
// free may be optimized away. Entries without an answer are skipped, so a partly filled array can
// be passed with its full count.
void FreeResponses(pam_response* responses, int count) {
  for (int i = 0; i < count; ++i) {
    if (responses[i].resp) {
      explicit_bzero(responses[i].resp, std::strlen(responses[i].resp));
      std::free(responses[i].resp);
    }
  }
  std::free(responses);
}

int Converse(int count, const pam_message** messages, pam_response** out, void* data) {
  const auto& prompts = *static_cast<const PamPrompts*>(data);
  if (count <= 0 || count > PAM_MAX_NUM_MSG) return PAM_CONV_ERR;
  // Zeroed, so every resp not yet reached is null and FreeResponses can walk the whole array when
  // a later message fails. PAM frees it with free, hence calloc and not new.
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
        // Messages without a question leave their zeroed response as it is; the array still has
        // one entry per message.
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

// Steps gets the open handle and returns a PAM status. Failing before that, for want of a user
// name or because pam_start refuses, returns without setting started, which tells such a case from
// a refused password.
template <typename Steps>
PamOutcome Transaction(const PamPrompts& prompts, Steps steps) {
  PamOutcome outcome;
  const std::string user = CurrentUserName();
  if (user.empty()) return outcome;
  const pam_conv conversation{&Converse, const_cast<PamPrompts*>(&prompts)};
  pam_handle_t* handle = nullptr;
  int status = pam_start(kService, user.c_str(), &conversation, &handle);
  if (status != PAM_SUCCESS) {
    if (handle) pam_end(handle, status);
    return outcome;
  }
  outcome.started = true;
  status = steps(handle);
  outcome.succeeded = status == PAM_SUCCESS;
  // The text is copied while the handle is still open, since pam_end follows.
  if (!outcome.succeeded) outcome.error = pam_strerror(handle, status);
  pam_end(handle, status);
  return outcome;
}
}  // namespace

PamOutcome PamAuthenticate(const PamPrompts& prompts) {
  return Transaction(prompts, [](pam_handle_t* handle) {
    int status = pam_authenticate(handle, 0);
    if (status != PAM_SUCCESS) return status;
    // A password due for a change still unlocks the screen; a locked account does not.
    status = pam_acct_mgmt(handle, 0);
    if (status != PAM_SUCCESS && status != PAM_NEW_AUTHTOK_REQD) return status;
    // The status is not looked at: the user has been accepted by now, and failing to refresh
    // credentials does not change that.
    pam_setcred(handle, PAM_REFRESH_CRED);
    return PAM_SUCCESS;
  });
}

PamOutcome PamChangePassword(const PamPrompts& prompts) {
  return Transaction(prompts, [](pam_handle_t* handle) { return pam_chauthtok(handle, 0); });
}

}  // namespace linuxos
