/*
 * Collects the packets handed to a capture instance. Register passes the collector itself as user
 * data. The static OnPacket appends each call to a process-wide order list, filters with wanted_,
 * takes a packet reference, stores the packet under mutex_ and wakes WaitFor. Packets and Release
 * work on the same list under that mutex, and Release drops the references. The destructor
 * unregisters first and only then releases the held packets.
 */
#include "tests/engine/capture/packet_collector.h"

#include <cstdio>

#include "engine/capture/capture_instances.h"
#include "engine/packets/packet.h"

namespace {

std::mutex& OrderMutex() {
  static std::mutex mutex;
  return mutex;
}

std::vector<std::string>& Order() {
  static std::vector<std::string> order;
  return order;
}

}  // namespace

PacketCollector::PacketCollector(std::string name, std::function<bool(const ZV_CATPURE_DATA_PACKET*)> wanted)
    : name_(std::move(name)), wanted_(std::move(wanted)) {}

PacketCollector::~PacketCollector() {
  Unregister();
  Release();
}

int PacketCollector::Register() {
  ZV_CAPTURE_LISTENER request{&PacketCollector::OnPacket, 0};
  return PsRegisterPacketListener(&request, this, &instance_);
}

int PacketCollector::Unregister() {
  if (instance_ == nullptr) return PS_SUCCESS;
  int status = PsUnregisterPacketListener(instance_);
  instance_ = nullptr;
  return status;
}

int PacketCollector::OnPacket(void* userData, ZV_CATPURE_DATA_PACKET* packet) {
  auto* self = static_cast<PacketCollector*>(userData);
  {
    char text[64];
    std::snprintf(text, sizeof text, ":%p", static_cast<void*>(packet));
    std::lock_guard<std::mutex> lock(OrderMutex());
    // Logged before the filter, so the order also lists packets this collector does not keep.
    Order().push_back(self->name_ + text);
  }
  if (self->wanted_ && !self->wanted_(packet)) return 0;
  // The reference keeps the packet alive after the callback returns, until Release drops it.
  PsReferencePacket(packet);
  {
    std::lock_guard<std::mutex> lock(self->mutex_);
    self->packets_.push_back(packet);
  }
  // Notified after the lock is released, so a woken WaitFor can take the mutex at once.
  self->arrived_.notify_all();
  return 0;
}

bool PacketCollector::WaitFor(size_t count, std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> lock(mutex_);
  return arrived_.wait_for(lock, limit, [&] { return packets_.size() >= count; });
}

std::vector<ZV_CATPURE_DATA_PACKET*> PacketCollector::Packets() {
  std::lock_guard<std::mutex> lock(mutex_);
  return packets_;
}

void PacketCollector::Release() {
  std::vector<ZV_CATPURE_DATA_PACKET*> held;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Swapped out under the lock and dereferenced outside it; packets that arrive afterwards wait
    // for the next Release.
    held.swap(packets_);
  }
  for (ZV_CATPURE_DATA_PACKET* packet : held) PsDereferencePacket(packet);
}

std::vector<std::string> PacketCollector::CallOrder() {
  std::lock_guard<std::mutex> lock(OrderMutex());
  return Order();
}

void PacketCollector::ClearCallOrder() {
  std::lock_guard<std::mutex> lock(OrderMutex());
  Order().clear();
}

std::vector<BYTE> FrameOf(const ZV_CATPURE_DATA_PACKET* packet) {
  return std::vector<BYTE>(packet->Frame, packet->Frame + packet->Header.CapturedLength);
}

uint64_t TimeStampOf(const ZV_CATPURE_DATA_PACKET* packet) {
  // Widens the high half to 64 bits before shifting it 32 bits above the low half.
  return packet->Header.TimeStamp.dwLowDateTime | uint64_t{packet->Header.TimeStamp.dwHighDateTime} << 32;
}
