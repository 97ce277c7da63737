#pragma once
// A window of ours that another client destroyed comes back under a new number: whatever was
// kept for the old number is the new one's.

#include <utility>

namespace linuxos {

template <typename Map, typename Key>
void RenumberKey(Map& map, const Key& from, const Key& to) {
  auto node = map.extract(from);
  if (!node) return;
  node.key() = to;
  map.insert(std::move(node));
}

}  // namespace linuxos
