// The settings store's contents in memory: a tree of keys holding named values.
// Names compare without regard to ASCII case and keep the case they were stored with.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zv::settings {

// A text value (REG_SZ) or a 32-bit value (REG_DWORD).
using ValueData = std::variant<std::string, uint32_t>;

struct SettingsValue {
  std::string name;
  ValueData data;
};

struct SettingsKey {
  std::string name;
  std::vector<SettingsValue> values;
  std::vector<SettingsKey> subkeys;
};

// The deepest nesting of keys, as in the Windows registry.
constexpr size_t kMaxKeyDepth = 512;

bool NamesEqual(std::string_view a, std::string_view b);
// The name with ASCII letters in lower case: equal for names that NamesEqual matches.
std::string FoldedName(std::string_view name);
// True for text the file can hold on one line: no NUL, CR or LF.
bool IsStorableText(std::string_view text);
// True for a non-empty storable key or value name.
bool IsStorableName(std::string_view name);
// Splits "A\B\C" into its key names; nullopt when a name is empty or not storable,
// or the path is deeper than kMaxKeyDepth.
std::optional<std::vector<std::string>> SplitKeyPath(std::string_view path);

const SettingsKey* FindKey(const SettingsKey& root, const std::vector<std::string>& path);
SettingsKey* FindKey(SettingsKey& root, const std::vector<std::string>& path);
// Finds the key, creating it and its missing parents.
SettingsKey& CreateKeyPath(SettingsKey& root, const std::vector<std::string>& path);
// Removes the key with everything below it. False when it does not exist.
bool RemoveKey(SettingsKey& root, const std::vector<std::string>& path);

const SettingsValue* FindValue(const SettingsKey& key, std::string_view name);
// Adds or replaces a value (a replaced value keeps its place). False when nothing changed.
bool SetValue(SettingsKey& key, std::string_view name, ValueData data);
// False when the value does not exist.
bool RemoveValue(SettingsKey& key, std::string_view name);

}  // namespace zv::settings
