/*
 * Searches and edits the in-memory key tree. Lookups compare names with NamesEqual while walking
 * the vectors in order, so each step is linear in the number of siblings, and stored order is
 * insertion order. SplitKeyPath turns a backslash path into the name list that FindKey,
 * CreateKeyPath and RemoveKey walk from the root.
 */
#include "platform/settings_tree.h"

#include <algorithm>

namespace zv::settings {

namespace {

// Only ASCII letters fold; every other byte, including those of UTF-8 sequences, compares exactly.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

template <typename Named>
auto FindNamed(Named& items, std::string_view name) {
  return std::find_if(items.begin(), items.end(),
                      [name](const auto& item) { return NamesEqual(item.name, name); });
}

}  // namespace

bool NamesEqual(std::string_view a, std::string_view b) {
  // Unequal lengths fail first, so std::equal never reads past the end of b.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

std::string FoldedName(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) c = LowerAscii(c);
  return folded;
}

bool IsStorableText(std::string_view text) {
  // The explicit length of 3 keeps the NUL in the set; built from the bare literal, the set would
  // end before it.
  return text.find_first_of(std::string_view("\0\r\n", 3)) == std::string_view::npos;
}

bool IsStorableName(std::string_view name) { return !name.empty() && IsStorableText(name); }

std::optional<std::vector<std::string>> SplitKeyPath(std::string_view path) {
  std::vector<std::string> names;
  for (;;) {
    size_t separator = path.find('\\');
    std::string_view name = path.substr(0, separator);
    // The depth check comes before the append, so 512 names pass and a 513th fails; an empty path,
    // or a leading, trailing or doubled backslash, gives an empty name and fails.
    if (!IsStorableName(name) || names.size() == kMaxKeyDepth) return std::nullopt;
    names.emplace_back(name);
    if (separator == std::string_view::npos) return names;
    path.remove_prefix(separator + 1);
  }
}

// An empty path returns the root itself.
const SettingsKey* FindKey(const SettingsKey& root, const std::vector<std::string>& path) {
  const SettingsKey* key = &root;
  for (const std::string& name : path) {
    auto found = FindNamed(key->subkeys, name);
    if (found == key->subkeys.end()) return nullptr;
    key = &*found;
  }
  return key;
}

SettingsKey* FindKey(SettingsKey& root, const std::vector<std::string>& path) {
  // The cast only restores the non-constness the caller's root already had.
  return const_cast<SettingsKey*>(FindKey(static_cast<const SettingsKey&>(root), path));
}

SettingsKey& CreateKeyPath(SettingsKey& root, const std::vector<std::string>& path) {
  SettingsKey* key = &root;
  for (const std::string& name : path) {
    auto found = FindNamed(key->subkeys, name);
    if (found == key->subkeys.end()) {
      // New keys go to the end, so they list after older siblings.
      key->subkeys.push_back(SettingsKey{name, {}, {}});
      found = key->subkeys.end() - 1;
    }
    key = &*found;
  }
  return *key;
}

bool RemoveKey(SettingsKey& root, const std::vector<std::string>& path) {
  // The root has no parent to be removed from, so an empty path is refused.
  if (path.empty()) return false;
  SettingsKey* parent = FindKey(root, std::vector<std::string>(path.begin(), path.end() - 1));
  if (parent == nullptr) return false;
  auto found = FindNamed(parent->subkeys, path.back());
  if (found == parent->subkeys.end()) return false;
  parent->subkeys.erase(found);
  return true;
}

const SettingsValue* FindValue(const SettingsKey& key, std::string_view name) {
  auto found = FindNamed(key.values, name);
  return found == key.values.end() ? nullptr : &*found;
}

bool SetValue(SettingsKey& key, std::string_view name, ValueData data) {
  auto found = FindNamed(key.values, name);
  if (found == key.values.end()) {
    key.values.push_back(SettingsValue{std::string(name), std::move(data)});
    return true;
  }
  // Variant equality compares the type first, so writing dword 5 over text "5" counts as a change;
  // a replaced value keeps its stored name's case.
  if (found->data == data) return false;
  found->data = std::move(data);
  return true;
}

bool RemoveValue(SettingsKey& key, std::string_view name) {
  auto found = FindNamed(key.values, name);
  if (found == key.values.end()) return false;
  key.values.erase(found);
  return true;
}

}  // namespace zv::settings
