#pragma once
// Components own the components created with them as owner, keep them in creation (stored)
// order, and destroy them last first.

#include <string>
#include <vector>

namespace forms {

class TComponent {
 public:
  explicit TComponent(TComponent* owner);
  virtual ~TComponent();
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  std::string Name;
  // Set while the component sits in a form designer; a running program never sets it.
  bool Designing = false;

  TComponent* Owner() const { return owner_; }
  const std::vector<TComponent*>& Components() const { return components_; }
  int ComponentCount() const { return static_cast<int>(components_.size()); }
  TComponent* FindComponent(const std::string& name) const;

  // Called once the owner and all components stored with it have been read.
  virtual void Loaded() {}

 protected:
  // Destroys the owned components, last first. A derived class whose components use it while
  // they are destroyed calls this from its own destructor.
  void DestroyComponents();

 private:
  TComponent* owner_;
  std::vector<TComponent*> components_;
};

}  // namespace forms
