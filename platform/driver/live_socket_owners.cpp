/*
 * Walks /proc once to build two maps: each socket inode to the pid that holds it, and each process
 * holding at least one socket to its pid, comm name and exe path. Find joins the two maps. Refresh
 * clears both maps first, so answers reflect only the latest walk, and pointers from Find become
 * invalid at the next Refresh.
 */
#include "platform/driver/live_socket_owners.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace zv::driver {

namespace {

std::string ReadLink(const std::string& path) {
  char target[4096];
  ssize_t length = readlink(path.c_str(), target, sizeof target);
  // readlink does not terminate its result, and one that fills the whole buffer may have been cut
  // short, so both that and a failure give an empty path.
  if (length <= 0 || static_cast<size_t>(length) >= sizeof target) return {};
  return std::string(target, static_cast<size_t>(length));
}

std::string ReadName(const std::string& directory) {
  std::ifstream file(directory + "/comm");
  std::string name;
  // getline drops the newline that comm ends in; a vanished process gives an empty name.
  std::getline(file, name);
  return name;
}

// The pid of a /proc entry name; 0 when it is not a process.
uint32_t ProcessIdOf(const char* name) {
  char* end = nullptr;
  unsigned long value = std::strtoul(name, &end, 10);
  // The whole entry name must be a number: "self" or "12abc" give 0, which the walk skips.
  return end != name && *end == '\0' && value <= UINT32_MAX ? static_cast<uint32_t>(value) : 0;
}

// The inode of a descriptor link "socket:[12345]"; 0 for anything else.
uint32_t SocketInodeOf(const char* link, size_t length) {
  constexpr char kPrefix[] = "socket:[";
  // Because sizeof kPrefix counts its zero, the test requires at least one character after
  // "socket:[". For "socket:[12345]" strtoul stops at the bracket and gives 12345; pipe or
  // anon_inode links give 0.
  if (length <= sizeof kPrefix || std::memcmp(link, kPrefix, sizeof kPrefix - 1) != 0) return 0;
  return static_cast<uint32_t>(std::strtoul(link + sizeof kPrefix - 1, nullptr, 10));
}

}  // namespace

void SocketOwners::Refresh() {
  processByInode_.clear();
  processes_.clear();
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return;
  while (dirent* entry = readdir(proc)) {
    uint32_t pid = ProcessIdOf(entry->d_name);
    if (pid == 0) continue;
    std::string directory = std::string("/proc/") + entry->d_name;
    DIR* fds = opendir((directory + "/fd").c_str());
    if (fds == nullptr) continue;  // gone, or not ours to read
    bool owns = false;
    while (dirent* fd = readdir(fds)) {
      if (fd->d_name[0] == '.') continue;
      char link[64];
      // One byte is held back for the terminating zero.
      ssize_t length = readlinkat(dirfd(fds), fd->d_name, link, sizeof link - 1);
      if (length <= 0) continue;
      link[length] = '\0';
      if (uint32_t inode = SocketInodeOf(link, static_cast<size_t>(length))) {
        // emplace keeps the first pid found for an inode that several processes share.
        processByInode_.emplace(inode, pid);
        owns = true;
      }
    }
    closedir(fds);
    // Processes holding no socket are never recorded, which saves reading their comm and exe.
    if (!owns) continue;
    processes_.emplace(pid, SocketOwner{pid, ReadName(directory), ReadLink(directory + "/exe")});
  }
  closedir(proc);
}

const SocketOwner* SocketOwners::Find(uint32_t inode) const {
  auto process = processByInode_.find(inode);
  if (process == processByInode_.end()) return nullptr;
  auto owner = processes_.find(process->second);
  return owner != processes_.end() ? &owner->second : nullptr;
}

}  // namespace zv::driver
