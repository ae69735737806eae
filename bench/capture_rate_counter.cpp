// Counts the frames the engine delivers to one capture instance on one adapter, the way
// an analysis window receives them: the callback takes a reference and queues the packet,
// and another thread takes the queue every 200 ms and releases what it took.
//
//   capture_rate_counter DEVICE READY-FILE
// Captures until SIGINT or SIGTERM, then prints the number of frames delivered.
// READY-FILE is created once capture runs.
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/capture/adapter_enumeration.h"
#include "engine/capture/capture_control.h"
#include "engine/capture/capture_instances.h"
#include "engine/capture/driver_connection.h"
#include "engine/core/engine_state.h"
#include "engine/packets/packet.h"
#include "engine/startup/engine_startup.h"

namespace {

int stopEvent = -1;

void OnSignal(int) {
  uint64_t one = 1;
  [[maybe_unused]] ssize_t written = write(stopEvent, &one, sizeof one);
}

struct Queue {
  std::mutex mutex;
  std::vector<ZV_CATPURE_DATA_PACKET*> packets;
  uint64_t delivered = 0;
};

int OnPacket(void* userData, ZV_CATPURE_DATA_PACKET* packet) {
  auto* queue = static_cast<Queue*>(userData);
  PsReferencePacket(packet);
  std::lock_guard<std::mutex> lock(queue->mutex);
  queue->packets.push_back(packet);
  ++queue->delivered;
  return 0;
}

void Drain(Queue& queue) {
  std::vector<ZV_CATPURE_DATA_PACKET*> taken;
  {
    std::lock_guard<std::mutex> lock(queue.mutex);
    taken.swap(queue.packets);
  }
  for (ZV_CATPURE_DATA_PACKET* packet : taken) PsDereferencePacket(packet);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: capture_rate_counter DEVICE READY-FILE\n");
    return 2;
  }
  stopEvent = eventfd(0, EFD_CLOEXEC);
  signal(SIGINT, OnSignal);
  signal(SIGTERM, OnSignal);
  if (PsInitialize() != PS_SUCCESS || PsOpenDriver() != PS_SUCCESS) {
    std::fprintf(stderr, "capture_rate_counter: the engine or the driver did not start\n");
    return 1;
  }
  ZV_ADAPTER_INFO adapter{};
  std::strncpy(adapter.AdapterDeviceName, argv[1], sizeof adapter.AdapterDeviceName - 1);
  std::vector<ZV_ADAPTER_INFO> failures;
  PsSelectAdapters({adapter});
  if (PsStartCapture(failures) != PS_SUCCESS) {
    std::fprintf(stderr, "capture_rate_counter: cannot capture on %s\n", argv[1]);
    return 1;
  }
  Queue queue;
  ZV_CAPTURE_LISTENER request{OnPacket, 0};
  ZV_CAPTURE_INSTANCE* instance = nullptr;
  PsRegisterPacketListener(&request, &queue, &instance);
  std::ofstream(argv[2]) << "ready\n";

  pollfd stop{stopEvent, POLLIN, 0};
  while (poll(&stop, 1, 200) == 0 || (stop.revents == 0)) Drain(queue);
  PsUnregisterPacketListener(instance);
  PsStopCapture();
  Drain(queue);
  std::printf("%llu\n", static_cast<unsigned long long>(queue.delivered));
  PsCloseDriver();
  return 0;
}
