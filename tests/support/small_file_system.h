// A small tmpfs of the test's own, mounted in a private mount namespace of the test process
// (each test runs in a process of its own), so that a full file system can be reached
// with a few kilobytes. Needs root; Mounted() is false with the reason otherwise.
#pragma once

#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

namespace zv::test {

class SmallFileSystem {
 public:
  SmallFileSystem(const std::string& directory, size_t bytes) : directory_(directory) {
    std::filesystem::create_directories(directory);
    if (unshare(CLONE_NEWNS) != 0) {
      reason_ = std::string("no private mount namespace: ") + std::strerror(errno);
      return;
    }
    std::string options = "size=" + std::to_string(bytes);
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("zvtest", directory.c_str(), "tmpfs", 0, options.c_str()) != 0) {
      reason_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
      return;
    }
    mounted_ = true;
  }
  ~SmallFileSystem() {
    if (mounted_) umount2(directory_.c_str(), MNT_DETACH);
  }
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;

  bool Mounted() const { return mounted_; }
  const std::string& Reason() const { return reason_; }

 private:
  std::string directory_;
  std::string reason_;
  bool mounted_ = false;
};

}  // namespace zv::test
