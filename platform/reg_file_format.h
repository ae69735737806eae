// The settings file's text: the ".reg" format of REGEDIT4, with text and dword values.
//
//   REGEDIT4
//
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Talvenor\Zelvoran]
//   "MainPath"="/home/ann/.local/share/zelvoran"
//   "MaxMemoryUsage"=dword:03200000
//
// Names and texts escape '\' and '"' with a backslash. Keys follow their parents, with a
// blank line before each key.
#pragma once

#include <string>
#include <string_view>

#include "platform/settings_tree.h"

namespace zv::settings {

// Reads a whole file; an empty text is an empty tree. Any line that is not understood fails the whole text: *root is
// then left empty and *error names the line and the fault. Lines may end in "\r\n".
bool ParseRegFile(std::string_view text, SettingsKey* root, std::string* error);

// The file's text for the keys below root, each key before its subkeys.
std::string SerializeRegFile(const SettingsKey& root);

}  // namespace zv::settings
