// The capture files opened last, newest first, at most ten, kept in the settings store
// under "...\Zelvoran\recent" as the text values "File1" to "File10".
#pragma once

#include <string>
#include <vector>

constexpr size_t kRecentFileCount = 10;

std::vector<std::string> ReadRecentFiles();
// Puts the file (as an absolute path) first, dropping an older mention and the eleventh.
void RememberRecentFile(const std::string& path);
