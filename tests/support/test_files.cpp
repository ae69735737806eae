/*
 * Gives each test process one scratch directory under the system temporary directory, plus helpers
 * that read or write a whole file at once. The first call to ScratchDirectory creates the
 * directory, and every later call returns the same path. ScratchPath builds names inside it. The
 * directory is removed when the process exits.
 */
#include "tests/support/test_files.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace zv::test {

namespace {

std::string MakeScratchDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "zvtest.XXXXXX").string();
  // mkdtemp replaces the trailing XXXXXX in place, so the string's own buffer is passed to it and
  // then returned.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

struct ScratchOwner {
  std::string path = MakeScratchDirectory();
  ~ScratchOwner() {
    std::error_code ignored;
    // Removal errors go into an error_code, so this destructor never throws during static
    // destruction. Setting ZV_KEEP_SCRATCH leaves the directory in place.
    if (std::getenv("ZV_KEEP_SCRATCH") == nullptr) std::filesystem::remove_all(path, ignored);
  }
};

}  // namespace

const std::string& ScratchDirectory() {
  // A function-local static is built on the first call, only once, and destroyed at process exit.
  static ScratchOwner owner;
  return owner.path;
}

std::string ScratchPath(const std::string& name) { return ScratchDirectory() + "/" + name; }

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened reads as an empty vector.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  // trunc makes the written bytes the file's whole content, however long the old file was.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

bool FileExists(const std::string& path) { return std::filesystem::exists(path); }

}  // namespace zv::test
