// Files for tests: a private directory per test process, and whole-file reads and writes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zv::test {

// The test process's own scratch directory (removed when the process ends).
// The settings store and the program data directory point into it.
const std::string& ScratchDirectory();
// A path inside the scratch directory.
std::string ScratchPath(const std::string& name);

std::vector<uint8_t> ReadBytes(const std::string& path);
std::string ReadText(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
void WriteText(const std::string& path, const std::string& text);
bool FileExists(const std::string& path);

}  // namespace zv::test
