#include "platform/linux/IdleCall.h"

namespace linuxos {

void IdleCall::Schedule() {
  if (source_) return;
  source_ = g_idle_add_full(
      priority_,
      [](gpointer data) -> gboolean {
        auto* idle = static_cast<IdleCall*>(data);
        idle->source_ = 0;
        idle->call_();
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
}

void IdleCall::Cancel() {
  if (source_) g_source_remove(source_);
  source_ = 0;
}

}  // namespace linuxos
