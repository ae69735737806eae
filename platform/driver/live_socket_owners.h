// The processes that own sockets: found by the socket inodes in /proc/<pid>/fd, with
// each process's name (/proc/<pid>/comm) and executable (/proc/<pid>/exe). A process that
// vanishes during the walk, or whose entries may not be read, is passed over.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

namespace zv::driver {

struct SocketOwner {
  uint32_t processId = 0;
  std::string name;        // empty when it could not be read
  std::string executable;  // empty when it may not be read
};

class SocketOwners {
 public:
  // Walks /proc once: every socket inode with its owning process (the first found).
  void Refresh();
  // Nothing known: null.
  const SocketOwner* Find(uint32_t inode) const;

 private:
  std::unordered_map<uint32_t, uint32_t> processByInode_;
  std::unordered_map<uint32_t, SocketOwner> processes_;
};

}  // namespace zv::driver
