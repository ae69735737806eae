// The connection monitor's two speed goals, measured in a network namespace of the
// program's own (run as root):
//   table   one table refresh (count, entries, tidying, owner of every entry) with SOCKETS
//           open sockets, beside `ss -tanp` on the same sockets;
//   monitor MEGABYTES sent over loopback between two sockets of this program, with and
//           without monitoring it: the throughput of both, and whether every payload byte
//           was delivered (each byte twice: outgoing at the sender, incoming at the receiver).
// Usage: connection_monitor_bench [SOCKETS [MEGABYTES]]   (defaults 10000 and 100)
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "engine/capture/driver_connection.h"
#include "engine/connections/connection_control.h"
#include "engine/connections/connection_listeners.h"
#include "engine/connections/connection_owner.h"
#include "engine/connections/connection_packet.h"
#include "engine/connections/connection_table.h"
#include "engine/startup/engine_startup.h"

namespace {

using Clock = std::chrono::steady_clock;

// Below the ephemeral range (32768 on), so no socket of the table measurement holds them.
constexpr uint16_t kTablePort = 20000;
constexpr uint16_t kTransferPort = 21000;
constexpr int kTransferRounds = 5;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

sockaddr_in Loopback(uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

int Listen(uint16_t port) {
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  int one = 1;
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in address = Loopback(port);
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 4096) != 0) {
    std::perror("listen");
    std::exit(1);
  }
  return listener;
}

// A connected pair over loopback: {client, server}.
std::pair<int, int> Connect(int listener, uint16_t port) {
  int client = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = Loopback(port);
  if (connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    std::perror("connect");
    std::exit(1);
  }
  return {client, accept(listener, nullptr, nullptr)};
}

double RefreshSeconds(size_t* entries) {
  auto start = Clock::now();
  DWORD count = 0;
  PsGetConnections(nullptr, &count, nullptr, nullptr);
  std::vector<HOOKPROC_NETWORKCONNECTION> table(count);
  if (count != 0) PsGetConnections(table.data(), &count, nullptr, nullptr);
  PsTidyConnections(table.data(), count);
  for (const HOOKPROC_NETWORKCONNECTION& entry : table) {
    std::string owner;
    if (entry.State != ZV_CONNECTION_HIDDEN) PsGetConnectionOwnerName(entry, &owner);
  }
  *entries = table.size();
  return Seconds(start);
}

double SsSeconds() {
  auto start = Clock::now();
  if (std::system("ss -tanp > /dev/null") != 0) std::fprintf(stderr, "ss failed\n");
  return Seconds(start);
}

// The machine's load averages over 1, 5 and 15 minutes, as /proc/loadavg gives them.
std::string LoadAverage() {
  char text[64] = {};
  if (FILE* file = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(file, "%63[0-9. ]", text) != 1) text[0] = '\0';
    std::fclose(file);
  }
  std::string load(text);
  size_t third = load.find(' ', load.find(' ', load.find(' ') + 1) + 1);
  return load.substr(0, third);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void MeasureTable(size_t sockets) {
  int listener = Listen(kTablePort);
  std::vector<std::pair<int, int>> pairs;
  for (size_t k = 1; k + 1 < sockets; k += 2) pairs.push_back(Connect(listener, kTablePort));
  std::vector<double> ours;
  std::vector<double> ss;
  size_t entries = 0;
  for (int round = 0; round < 5; ++round) {
    ours.push_back(RefreshSeconds(&entries));
    ss.push_back(SsSeconds());
  }
  std::printf("table: %zu entries; one refresh %.1f ms (median of 5), ss -tanp %.1f ms\n", entries,
              Median(ours) * 1000, Median(ss) * 1000);
  for (auto [client, server] : pairs) {
    close(client);
    close(server);
  }
  close(listener);
}

std::atomic<uint64_t> gDelivered{0};

int CountPayload(void*, CAPTURE_CONNECTION_PACKET* packet) {
  gDelivered += ConnectionPayloadLength(packet);
  return 0;
}

// Sends `bytes` from one end and reads them at the other: the rate in MB/s.
double Transfer(uint64_t bytes, uint16_t port) {
  int listener = Listen(port);
  auto [client, server] = Connect(listener, port);
  std::thread reader([server = server, bytes] {
    std::vector<char> buffer(1 << 16);
    for (uint64_t got = 0; got < bytes;) {
      ssize_t n = recv(server, buffer.data(), buffer.size(), 0);
      if (n <= 0) break;
      got += static_cast<uint64_t>(n);
    }
  });
  std::vector<char> chunk(1 << 16, 'x');
  auto start = Clock::now();
  for (uint64_t sent = 0; sent < bytes;) {
    ssize_t n = send(client, chunk.data(), std::min<uint64_t>(chunk.size(), bytes - sent), 0);
    if (n <= 0) break;
    sent += static_cast<uint64_t>(n);
  }
  reader.join();
  double rate = static_cast<double>(bytes) / 1e6 / Seconds(start);
  close(client);
  close(server);
  close(listener);
  return rate;
}

void MeasureMonitoring(uint64_t megabytes) {
  uint64_t bytes = megabytes * 1000 * 1000;
  char self[4096] = {};
  ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string path(self, length > 0 ? static_cast<size_t>(length) : 0);
  PsRegisterConnectionListener(CountPayload, nullptr);
  // Rounds alternate, so that a change in the machine's load falls on both alike.
  std::vector<double> plain;
  std::vector<double> monitored;
  uint16_t port = kTransferPort;
  for (int round = 0; round < kTransferRounds; ++round) {
    plain.push_back(Transfer(bytes, port++));
    PsMonitorApplication(path, true);
    monitored.push_back(Transfer(bytes, port++));
    PsMonitorApplication(path, false);
  }
  uint64_t expected = 2 * bytes * kTransferRounds;
  // Until everything came or nothing more comes (what the driver dropped never will).
  for (uint64_t before = UINT64_MAX; gDelivered < expected && gDelivered != before;) {
    before = gDelivered;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  PsUnregisterConnectionListener(CountPayload);
  DWORD kernelDropped = 0;
  DWORD queueDropped = 0;
  PsGetConnectionPacketsLost(&kernelDropped, &queueDropped);
  double plainRate = Median(plain);
  double monitoredRate = Median(monitored);
  std::printf("monitor: %d rounds of %llu MB over loopback (medians): %.0f MB/s unmonitored, %.0f MB/s monitored "
              "(%.1f%% slower); %llu of %llu payload bytes delivered; lost: %u frames in the kernel, %u packets "
              "in the driver's queue\n",
              kTransferRounds, static_cast<unsigned long long>(megabytes), plainRate, monitoredRate,
              (1 - monitoredRate / plainRate) * 100, static_cast<unsigned long long>(gDelivered.load()),
              static_cast<unsigned long long>(expected), kernelDropped, queueDropped);
}

}  // namespace

int main(int argc, char** argv) {
  size_t sockets = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 10000;
  uint64_t megabytes = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 100;
  if (geteuid() != 0 || unshare(CLONE_NEWNET) != 0) {
    std::fprintf(stderr, "needs root: it makes a network namespace of its own\n");
    return 1;
  }
  if (std::system("ip link set lo up") != 0) return 1;
  rlimit files{sockets + 1024, sockets + 1024};
  setrlimit(RLIMIT_NOFILE, &files);
  unsetenv("ZELVORAN_DRIVER");
  if (PsInitialize() != PS_SUCCESS || PsOpenDriver() != PS_SUCCESS) {
    std::fprintf(stderr, "the engine or the driver does not start\n");
    return 1;
  }
  std::printf("load average before: %s\n", LoadAverage().c_str());
  MeasureTable(sockets);
  MeasureMonitoring(megabytes);
  std::printf("load average after: %s\n", LoadAverage().c_str());
  PsCloseDriver();
  return 0;
}
