/*
 * Tracks one GLib source by its id, where zero means that nothing waits.
 */
#include "platform/linux/LaterCall.h"

namespace linuxos {

gboolean LaterCall::Run(gpointer data) {
  auto* later = static_cast<LaterCall*>(data);
  // Cleared before the call, so the call can schedule its own successor.
  later->source_ = 0;
  later->call_();
  return G_SOURCE_REMOVE;
}

void LaterCall::WhenIdle() {
  if (!source_) source_ = g_idle_add_full(priority_, Run, this, nullptr);
}

void LaterCall::After(unsigned ms) {
  if (!source_) source_ = g_timeout_add_full(priority_, ms, Run, this, nullptr);
}

void LaterCall::Cancel() {
  if (source_) g_source_remove(source_);
  source_ = 0;
}

}  // namespace linuxos
