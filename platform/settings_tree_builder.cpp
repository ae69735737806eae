/*
 * Builds the tree in a flat vector of nodes addressed by index, so adding nodes never leaves a
 * KeyId dangling. Build then moves the nodes out recursively into nested SettingsKey values.
 */
#include "platform/settings_tree_builder.h"

namespace zv::settings {

// Node 0 is the root, with an empty name.
SettingsTreeBuilder::SettingsTreeBuilder() : nodes_(1) {}

SettingsTreeBuilder::KeyId SettingsTreeBuilder::Key(const std::vector<std::string>& path) {
  KeyId current = 0;
  for (const std::string& name : path) {
    // The would-be index is the current node count, which the push_back below makes true; a name
    // already present returns its earlier index.
    auto [found, added] = nodes_[current].childIndex.try_emplace(FoldedName(name), nodes_.size());
    KeyId child = found->second;
    if (added) {
      nodes_[current].children.push_back(child);
      nodes_.push_back(Node{name, {}, {}, {}, {}});
    }
    current = child;
  }
  return current;
}

void SettingsTreeBuilder::Value(KeyId key, SettingsValue value) {
  Node& node = nodes_[key];
  auto [found, added] = node.valueIndex.try_emplace(FoldedName(value.name), node.values.size());
  if (added) {
    node.values.push_back(std::move(value));
  } else {
    // Only the data is replaced, so the value keeps its first name's case and its place.
    node.values[found->second].data = std::move(value.data);
  }
}

SettingsKey SettingsTreeBuilder::Take(KeyId id) {
  SettingsKey key{std::move(nodes_[id].name), std::move(nodes_[id].values), {}};
  key.subkeys.reserve(nodes_[id].children.size());
  for (KeyId child : nodes_[id].children) key.subkeys.push_back(Take(child));
  return key;
}

SettingsKey SettingsTreeBuilder::Build() { return Take(0); }

}  // namespace zv::settings
