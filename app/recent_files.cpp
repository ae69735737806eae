/*
 * Keeps the recent capture file list in the settings store as numbered text values.
 * ReadRecentFiles collects the non-empty values in slot order. RememberRecentFile reads that list,
 * moves the given path to the front, trims the list and writes it back from the first slot.
 */
#include "app/recent_files.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "engine/core/settings_keys.h"
#include "platform/settings_store.h"

namespace {

const std::string kRecentKey = std::string(kZelvoranKey) + "\\recent";

// Slot 0 is named "File1" and slot 9 is "File10".
std::string ValueName(size_t index) { return "File" + std::to_string(index + 1); }

std::string AbsolutePath(const std::string& path) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  // If the path cannot be made absolute it is kept as given. Otherwise "." and ".." parts are
  // removed lexically, so "/a/./b/../c" becomes "/a/c".
  return error ? path : absolute.lexically_normal().string();
}

}  // namespace

std::vector<std::string> ReadRecentFiles() {
  std::vector<std::string> files;
  for (size_t i = 0; i < kRecentFileCount; ++i) {
    std::optional<std::string> file = zv::settings::ReadString(kRecentKey, ValueName(i));
    if (file.has_value() && !file->empty()) files.push_back(*file);
  }
  return files;
}

void RememberRecentFile(const std::string& path) {
  std::vector<std::string> files = ReadRecentFiles();
  const std::string file = AbsolutePath(path);
  // Exact string comparison, which is why the path is normalised first: the same file then
  // replaces its older entry.
  files.erase(std::remove(files.begin(), files.end(), file), files.end());
  files.insert(files.begin(), file);
  if (files.size() > kRecentFileCount) files.resize(kRecentFileCount);
  zv::settings::CreateKey(kRecentKey);
  // Only as many slots as the list holds are written.
  for (size_t i = 0; i < files.size(); ++i) zv::settings::WriteString(kRecentKey, ValueName(i), files[i]);
}
