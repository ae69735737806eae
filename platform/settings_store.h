// The settings store: a registry-like tree of keys with text and 32-bit values,
// kept in one UTF-8 file in the ".reg" text format.
//
// File:  $ZELVORAN_REGISTRY, else $XDG_CONFIG_HOME/zelvoran/registry.reg
//        (~/.config/zelvoran/registry.reg); the variable is ignored in a privileged process.
// Keys:  full paths with backslashes, "HKEY_LOCAL_MACHINE\SOFTWARE\Talvenor\Zelvoran".
//        Key and value names compare without regard to case; stored names keep their case.
//        Names are non-empty; a path has at most 512 levels.
// Texts and names cannot hold NUL, CR or LF: writes of such are refused.
// Every change is written whole to a temporary file in the same directory and renamed
// over the old file. Changes made by another process since the last read are read first.
// A regular file that cannot be parsed is renamed aside (".bad"), reported once through
// the warning handler, and the store starts empty. An empty file is an empty store. A
// file that is not regular (a device, a FIFO), larger than 64 MiB or unreadable is
// reported once and left where it is: the store starts empty and changes are not saved.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zv::settings {

// Path of the file backing the store.
std::string StorePath();

bool KeyExists(const std::string& key);
// Creates the key and its missing parents. True when the key exists afterwards.
bool CreateKey(const std::string& key);
// Deletes the key with all its subkeys and values. True when it existed and is gone.
bool DeleteKey(const std::string& key);

// Values. Reads fail (nullopt) when the key or value is missing or has the other type.
std::optional<std::string> ReadString(const std::string& key, const std::string& name);
std::optional<uint32_t> ReadDword(const std::string& key, const std::string& name);
// Writes fail when the key does not exist or the file cannot be written; on a failed
// write the previous file stays as it was and the store keeps its previous contents.
bool WriteString(const std::string& key, const std::string& name, const std::string& value);
bool WriteDword(const std::string& key, const std::string& name, uint32_t value);
bool DeleteValue(const std::string& key, const std::string& name);

// Direct subkey names and value names of a key, in stored order; empty when missing.
std::vector<std::string> SubkeyNames(const std::string& key);
std::vector<std::string> ValueNames(const std::string& key);

// Receives the one-time report about a file that could not be parsed.
// The default handler writes the text to stderr.
void SetWarningHandler(std::function<void(const std::string& text)> handler);

// Forgets what was read, so the next call reads the file again (tests, path changes).
void ResetForTesting();

}  // namespace zv::settings
