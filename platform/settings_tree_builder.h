// Builds a settings tree from keys and values met one after another, as in a settings
// file. Keys and values are found again through hash maps on their folded names, so a
// file of n lines is built in time proportional to n even when one key holds them all.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/settings_tree.h"

namespace zv::settings {

class SettingsTreeBuilder {
 public:
  using KeyId = size_t;

  SettingsTreeBuilder();
  // The key at path, created with its missing parents (a repeated key is the same key).
  KeyId Key(const std::vector<std::string>& path);
  // Adds a value to a key, or replaces the value of that name where it stands.
  void Value(KeyId key, SettingsValue value);
  // The tree, in the order keys and values were first met. The builder is spent.
  SettingsKey Build();

 private:
  struct Node {
    std::string name;
    std::vector<SettingsValue> values;
    std::unordered_map<std::string, size_t> valueIndex;
    std::vector<KeyId> children;
    std::unordered_map<std::string, KeyId> childIndex;
  };
  SettingsKey Take(KeyId id);

  std::vector<Node> nodes_;
};

}  // namespace zv::settings
