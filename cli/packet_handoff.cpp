/*
 * A delivering thread pushes packets under a mutex and signals the eventfd only when the list goes
 * from empty to non-empty. The consuming thread, woken by the descriptor, takes the whole list and
 * drains the counter under the same lock.
 */
#include "cli/packet_handoff.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

PacketHandoff::PacketHandoff() : ready_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

PacketHandoff::~PacketHandoff() {
  if (ready_ >= 0) close(ready_);
}

void PacketHandoff::Push(ZV_CATPURE_DATA_PACKET* packet) {
  bool wasEmpty = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only the first packet into an empty list writes to the eventfd. Later pushes rely on the
    // descriptor staying readable until Take.
    wasEmpty = packets_.empty();
    packets_.push_back(packet);
  }
  if (wasEmpty) {
    uint64_t one = 1;
    [[maybe_unused]] ssize_t written = write(ready_, &one, sizeof one);
  }
}

std::vector<ZV_CATPURE_DATA_PACKET*> PacketHandoff::Take() {
  std::vector<ZV_CATPURE_DATA_PACKET*> taken;
  std::lock_guard<std::mutex> lock(mutex_);
  uint64_t count = 0;
  // The counter is reset under the lock before the list is emptied, so a Push after this sees an
  // empty list and signals again. If nothing was signalled, the non-blocking read simply fails.
  [[maybe_unused]] ssize_t got = read(ready_, &count, sizeof count);
  taken.swap(packets_);
  return taken;
}
