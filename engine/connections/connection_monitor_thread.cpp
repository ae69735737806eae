/*
 * Runs the connection monitor loop. It polls the stop descriptor and the driver's device
 * descriptor together, reads a buffer when the device is ready, and splits the buffer along its
 * chained offsets. Each record becomes a packet that is delivered to the listeners and then
 * released.
 */
#include "engine/connections/connection_monitor_thread.h"

#include <poll.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "engine/capture/driver_connection.h"
#include "engine/connections/connection_listeners.h"
#include "engine/connections/connection_packet.h"

namespace {

// Large enough for dozens of full-size loopback segments per read: the driver chains as
// many waiting packets as fit.
constexpr size_t kReadBufferSize = 4 * 1024 * 1024;

enum class Wait { Stop, Ready, Failed };

Wait WaitForPackets(int stopDescriptor) {
  int packets = zv::driver::DevicePollDescriptor(DriverHandle());
  if (packets < 0) return Wait::Failed;
  pollfd waits[2] = {{stopDescriptor, POLLIN, 0}, {packets, POLLIN, 0}};
  for (;;) {
    int ready = poll(waits, 2, -1);
    if (ready < 0 && errno == EINTR) continue;
    // A poll error gives Failed. Stop readiness wins over a device error. A device error alone
    // gives Failed.
    if (ready < 0 || waits[0].revents != 0 || (waits[1].revents & (POLLERR | POLLNVAL)) != 0) {
      return ready < 0 || waits[0].revents == 0 ? Wait::Failed : Wait::Stop;
    }
    return Wait::Ready;
  }
}

}  // namespace

size_t DeliverConnectionRecords(const BYTE* buffer, size_t bytesRead) {
  size_t delivered = 0;
  size_t offset = 0;
  for (;;) {
    if (bytesRead - offset < sizeof(ZV_CONNECTION_PACKET_HEAD)) break;
    DWORD next = 0;
    std::memcpy(&next, buffer + offset + offsetof(ZV_CONNECTION_PACKET_HEAD, Connection), sizeof next);
    // Each record is bounded by the next record's offset when that offset is valid, else by the
    // end of the read. For records at 0 and 200 in a 500-byte read, the first gets 200 bytes and
    // the second gets 500.
    if (CAPTURE_CONNECTION_PACKET* packet = PsCreateConnectionPacket(buffer, next > offset && next <= bytesRead ? next : bytesRead, offset)) {
      PsDeliverConnectionPacket(packet);
      PsDereferenceConnectionPacket(packet);
      ++delivered;
    }
    // An offset that does not move forward ends the walk, so a loop in the chain cannot repeat
    // forever.
    if (next == 0 || next <= offset || next >= bytesRead) break;
    offset = next;
  }
  return delivered;
}

void ConnectionMonitorProc(int stopDescriptor) {
  // The 4 MiB buffer is allocated once per thread run and reused for every read.
  std::vector<BYTE> buffer(kReadBufferSize);
  for (;;) {
    Wait wait = WaitForPackets(stopDescriptor);
    if (wait != Wait::Ready) return;
    uint32_t bytes = 0;
    zv::driver::ReadResult result =
        zv::driver::ReadFrame(DriverHandle(), buffer.data(), static_cast<uint32_t>(buffer.size()), &bytes);
    // Other read results and empty reads are skipped; only a failed wait or a stop ends the loop.
    if (result == zv::driver::ReadResult::Frame && bytes != 0) DeliverConnectionRecords(buffer.data(), bytes);
  }
}
