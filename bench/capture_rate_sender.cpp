// Offers frames on an interface at a fixed rate through a packet socket: every
// millisecond it sends the frames that have come due since the last tick, in batches of
// up to kBatch frames per system call.
//
//   capture_rate_sender INTERFACE FRAMES-PER-SECOND SECONDS
// Prints the number of frames the kernel took.
#include <arpa/inet.h>
#include <linux/if_packet.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kFrameLength = 60;
constexpr unsigned kBatch = 64;

constexpr uint64_t kTickNs = 1000000;

uint64_t NowNs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
}

void SleepUntil(uint64_t ns) {
  timespec until{static_cast<time_t>(ns / 1000000000ull), static_cast<long>(ns % 1000000000ull)};
  clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: capture_rate_sender INTERFACE FRAMES-PER-SECOND SECONDS\n");
    return 2;
  }
  unsigned index = if_nametoindex(argv[1]);
  double rate = std::atof(argv[2]);
  double seconds = std::atof(argv[3]);
  int fd = socket(AF_PACKET, SOCK_RAW, 0);
  if (index == 0 || rate <= 0 || seconds <= 0 || fd < 0) {
    std::fprintf(stderr, "capture_rate_sender: bad interface or arguments, or no packet socket\n");
    return 1;
  }
  sockaddr_ll address{};
  address.sll_family = AF_PACKET;
  address.sll_ifindex = static_cast<int>(index);
  address.sll_halen = ETH_ALEN;
  // Broadcast frames of an experimental Ethernet type, each with its number after the header.
  unsigned char frames[kBatch][kFrameLength] = {};
  iovec pieces[kBatch];
  mmsghdr messages[kBatch] = {};
  for (unsigned k = 0; k < kBatch; ++k) {
    const unsigned char header[14] = {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x02, 0x5a, 0x56, 0, 0, 0x99, 0x88, 0xb5};
    std::memcpy(frames[k], header, sizeof header);
    pieces[k] = {frames[k], kFrameLength};
    messages[k].msg_hdr.msg_name = &address;
    messages[k].msg_hdr.msg_namelen = sizeof address;
    messages[k].msg_hdr.msg_iov = &pieces[k];
    messages[k].msg_hdr.msg_iovlen = 1;
  }
  auto total = static_cast<uint64_t>(rate * seconds);
  uint64_t start = NowNs();
  uint64_t sent = 0;
  for (uint64_t i = 0, tick = 1; i < total; ++tick) {
    auto due = std::min<uint64_t>(total, static_cast<uint64_t>(rate * static_cast<double>(tick * kTickNs) / 1e9));
    while (i < due) {
      auto batch = static_cast<unsigned>(std::min<uint64_t>(kBatch, due - i));
      for (unsigned k = 0; k < batch; ++k) {
        uint64_t number = i + k;
        std::memcpy(frames[k] + 14, &number, sizeof number);
      }
      int taken = sendmmsg(fd, messages, batch, 0);
      sent += taken > 0 ? static_cast<uint64_t>(taken) : 0;
      i += batch;
    }
    SleepUntil(start + tick * kTickNs);
  }
  std::printf("%llu\n", static_cast<unsigned long long>(sent));
  close(fd);
  return 0;
}
