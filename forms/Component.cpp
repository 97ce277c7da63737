#include "forms/Component.h"

#include <algorithm>

namespace forms {

TComponent::TComponent(TComponent* owner) : owner_(owner) {
  if (owner_) {
    owner_->components_.push_back(this);
    Designing = owner_->Designing;
  }
}

TComponent::~TComponent() {
  DestroyComponents();
  if (owner_) std::erase(owner_->components_, this);
}

void TComponent::DestroyComponents() {
  while (!components_.empty()) {
    TComponent* last = components_.back();
    components_.pop_back();
    // The owner stays known while the component is destroyed: its clean-up may need it.
    delete last;
  }
}

TComponent* TComponent::FindComponent(const std::string& name) const {
  auto it = std::find_if(components_.begin(), components_.end(),
                         [&](const TComponent* c) { return c->Name == name; });
  return it == components_.end() ? nullptr : *it;
}

}  // namespace forms
