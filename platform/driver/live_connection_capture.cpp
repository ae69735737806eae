/*
 * Keeps one non-blocking libpcap handle per up interface, other than any, whose handle gives
 * Ethernet frames, all sharing one filter expression. SetFilter stops the reader thread, drains
 * what the old filter let through, then closes the handles on an empty expression or applies the
 * new one and starts Run, which waits on the handles and a stop event and dispatches frames. Only
 * frames that parse as TCP or UDP over IPv4 reach the handler. Drop counts of closed handles are
 * carried forward, so Dropped keeps growing across filter changes.
 */
#include "platform/driver/live_connection_capture.h"

#include <arpa/inet.h>
#include <linux/if_packet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

#include "platform/driver/driver_reports.h"
#include "platform/thread_name.h"
#include "platform/time_utils.h"

namespace zv::driver {

namespace {

constexpr int kSnapshotLength = 262144;
constexpr int kRingBytes = 32 * 1024 * 1024;
// Loopback carries segments of up to 64 KiB at memory speed, each seen twice by a capture
// (sent and received): room for a thousand or so.
constexpr int kLoopbackRingBytes = 128 * 1024 * 1024;
constexpr int kBlockTimeoutMs = 10;
// Run dispatches at most this many frames per handle per wake-up, so one busy interface cannot
// hold up the others or the stop check.
constexpr int kFramesPerTurn = 256;

uint16_t Read16(const uint8_t* at) { return static_cast<uint16_t>(at[0] << 8 | at[1]); }
uint32_t Read32(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) << 24 | static_cast<uint32_t>(at[1]) << 16 | static_cast<uint32_t>(at[2]) << 8 | at[3];
}

// For TCP the data offset is in 32-bit words (0x50 in byte 12 gives 20 bytes); for UDP the
// datagram length field bounds the payload, so bytes past it are excluded.
bool ParseTransport(const uint8_t* at, uint32_t length, CapturedSegment* segment) {
  if (segment->protocol == IPPROTO_TCP) {
    if (length < 20) return false;
    uint32_t header = static_cast<uint32_t>(at[12] >> 4) * 4;
    if (header < 20 || header > length) return false;
    segment->sequence = Read32(at + 4);
    segment->synchronize = (at[13] & 0x02) != 0;
    segment->payload = at + header;
    segment->payloadLength = length - header;
  } else {
    if (length < 8) return false;
    uint32_t datagram = Read16(at + 4);
    if (datagram < 8 || datagram > length) return false;
    segment->payload = at + 8;
    segment->payloadLength = datagram - 8;
  }
  // Ports are copied as raw bytes and keep network order, unlike the sequence number, which Read32
  // turns into host order.
  std::memcpy(&segment->sourcePort, at, 2);
  std::memcpy(&segment->destinationPort, at + 2, 2);
  return true;
}

struct CaptureInterface {
  std::string name;
  bool loopback = false;
};

// The interfaces to capture on: loopback and every up interface that carries Ethernet.
std::vector<CaptureInterface> CaptureInterfaces() {
  std::vector<CaptureInterface> interfaces;
  char error[PCAP_ERRBUF_SIZE] = {};
  pcap_if_t* devices = nullptr;
  if (pcap_findalldevs(&devices, error) != 0) return interfaces;
  for (pcap_if_t* device = devices; device != nullptr; device = device->next) {
    bool up = (device->flags & PCAP_IF_UP) != 0;
    // The any pseudo-interface is skipped so frames are not seen twice; an interface down now is
    // only picked up when Open runs again, which happens only after Close.
    if (up && std::strcmp(device->name, "any") != 0) {
      interfaces.push_back(CaptureInterface{device->name, (device->flags & PCAP_IF_LOOPBACK) != 0});
    }
  }
  pcap_freealldevs(devices);
  return interfaces;
}

// Loopback hands a capture every frame twice, as sent and as received, and libpcap throws
// the sent copy away after the kernel copied it into the ring: the kernel is told to leave
// it out, which halves what the ring takes. (A kernel before 4.20 has no such option and
// goes on copying it.)
void IgnoreSentCopies(pcap_t* handle) {
  int one = 1;
  setsockopt(pcap_fileno(handle), SOL_PACKET, PACKET_IGNORE_OUTGOING, &one, sizeof one);
}

pcap_t* OpenHandle(const CaptureInterface& interface) {
  char error[PCAP_ERRBUF_SIZE] = {};
  pcap_t* handle = pcap_create(interface.name.c_str(), error);
  if (handle == nullptr) return nullptr;
  pcap_set_snaplen(handle, kSnapshotLength);
  pcap_set_promisc(handle, 0);
  pcap_set_timeout(handle, kBlockTimeoutMs);
  pcap_set_buffer_size(handle, interface.loopback ? kLoopbackRingBytes : kRingBytes);
  // Any failing step, or a link type other than Ethernet, closes the handle and leaves that
  // interface out instead of failing the whole capture.
  if (pcap_activate(handle) < 0 || pcap_datalink(handle) != DLT_EN10MB || pcap_setnonblock(handle, 1, error) != 0 ||
      pcap_get_selectable_fd(handle) < 0) {
    pcap_close(handle);
    return nullptr;
  }
  if (interface.loopback) IgnoreSentCopies(handle);
  return handle;
}

}  // namespace

bool ParseSegment(const uint8_t* frame, uint32_t length, CapturedSegment* segment) {
  uint32_t offset = 12;
  if (length < offset + 2) return false;
  uint16_t type = Read16(frame + offset);
  // One 802.1Q tag is skipped by moving four bytes on; length >= 18 guarantees the inner type
  // field is readable.
  if (type == 0x8100 && length >= offset + 6) {
    offset += 4;
    type = Read16(frame + offset);
  }
  offset += 2;
  if (type != 0x0800 || length < offset + 20) return false;
  const uint8_t* ip = frame + offset;
  // The header length is in 32-bit words (0x45 gives 20 bytes); the total length bounds the
  // transport data, so Ethernet padding of short frames is not taken as payload.
  uint32_t header = static_cast<uint32_t>(ip[0] & 0x0F) * 4;
  uint32_t total = Read16(ip + 2);
  if ((ip[0] >> 4) != 4 || header < 20 || total < header || total > length - offset) return false;
  // Only whole datagrams pass: a non-zero offset is a later fragment, and a set more-fragments bit
  // is a first fragment whose payload is incomplete.
  if ((Read16(ip + 6) & 0x1FFF) != 0 || (Read16(ip + 6) & 0x2000) != 0) return false;  // a fragment
  segment->protocol = ip[9];
  if (segment->protocol != IPPROTO_TCP && segment->protocol != IPPROTO_UDP) return false;
  std::memcpy(&segment->source, ip + 12, 4);
  std::memcpy(&segment->destination, ip + 16, 4);
  return ParseTransport(ip + header, total - header, segment);
}

LiveConnectionCapture::LiveConnectionCapture(Handler handler) : handler_(std::move(handler)) {}

// An empty filter stops the thread, drains pending frames to the handler and closes every handle,
// in that order.
LiveConnectionCapture::~LiveConnectionCapture() { SetFilter({}); }

bool LiveConnectionCapture::SetFilter(const std::string& expression) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The thread must stop before the handles are drained or closed, since Run dispatches on them
  // without taking mutex_; Reset re-arms the event for the next thread.
  if (thread_.joinable()) {
    stop_.Set();
    thread_.join();
    stop_.Reset();
  }
  DrainLocked();  // what passed under the old filter is still delivered
  if (expression.empty()) {
    Close();
    return true;
  }
  if (handles_.empty() && !Open()) return Fail(DriverError::AccessDenied, "cannot capture on any interface");
  if (!ApplyFilter(expression)) return false;
  thread_ = std::thread([this] { Run(); });
  return true;
}

void LiveConnectionCapture::Flush() {
  std::string expression;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The expression is copied under the lock and SetFilter is called outside it, because
    // SetFilter takes mutex_ itself; reapplying the current filter stops the thread and drains,
    // and with no filter nothing is done.
    expression = expression_;
  }
  if (!expression.empty()) SetFilter(expression);
}

uint64_t LiveConnectionCapture::Dropped() {
  std::lock_guard<std::mutex> lock(mutex_);
  return droppedByClosed_ + DroppedByOpenLocked();
}

uint64_t LiveConnectionCapture::DroppedByOpenLocked() {
  uint64_t dropped = 0;
  for (pcap_t* handle : handles_) {
    pcap_stat stats{};
    if (pcap_stats(handle, &stats) == 0) dropped += stats.ps_drop;
  }
  return dropped;
}

bool LiveConnectionCapture::Open() {
  for (const CaptureInterface& interface : CaptureInterfaces()) {
    if (pcap_t* handle = OpenHandle(interface)) handles_.push_back(handle);
  }
  return !handles_.empty();
}

void LiveConnectionCapture::Close() {
  // pcap_stats cannot be asked once a handle is closed, so its drops are added to the running
  // total first.
  droppedByClosed_ += DroppedByOpenLocked();
  expression_.clear();
  for (pcap_t* handle : handles_) pcap_close(handle);
  handles_.clear();
}

bool LiveConnectionCapture::ApplyFilter(const std::string& expression) {
  for (pcap_t* handle : handles_) {
    bpf_program program{};
    if (pcap_compile(handle, &program, expression.c_str(), 1, PCAP_NETMASK_UNKNOWN) != 0) {
      return Fail(DriverError::InvalidParameter, std::string("filter: ") + pcap_geterr(handle));
    }
    int status = pcap_setfilter(handle, &program);
    pcap_freecode(&program);
    if (status != 0) return Fail(DriverError::Failed, std::string("filter: ") + pcap_geterr(handle));
  }
  expression_ = expression;
  return true;
}

void LiveConnectionCapture::OnFrame(u_char* user, const pcap_pkthdr* header, const u_char* bytes) {
  auto* self = reinterpret_cast<LiveConnectionCapture*>(user);
  CapturedSegment segment;
  if (!ParseSegment(bytes, header->caplen, &segment)) return;
  segment.fileTime = zv::platform::FileTimeFromUnix(header->ts.tv_sec, static_cast<uint32_t>(header->ts.tv_usec) * 1000);
  self->handler_(segment);
}

// The kernel hands a block of its ring over when it is full or kBlockTimeoutMs after its
// first frame: frames are read until none came for longer than that.
void LiveConnectionCapture::DrainLocked() {
  std::vector<pollfd> waits;
  for (pcap_t* handle : handles_) waits.push_back(pollfd{pcap_get_selectable_fd(handle), POLLIN, 0});
  // Drain ends after three rounds in a row without frames, each followed by a poll of up to
  // kBlockTimeoutMs; a count of -1 makes each dispatch take everything buffered.
  for (int quiet = 0; quiet < 3;) {
    int frames = 0;
    for (pcap_t* handle : handles_) {
      for (int read; (read = pcap_dispatch(handle, -1, &LiveConnectionCapture::OnFrame, reinterpret_cast<u_char*>(this))) > 0;) {
        frames += read;
      }
    }
    quiet = frames != 0 ? 0 : quiet + 1;
    if (frames == 0 && poll(waits.data(), waits.size(), kBlockTimeoutMs) < 0 && errno != EINTR) return;
  }
}

void LiveConnectionCapture::Run() {
  zv::platform::NameThisThread("zv-conncapture");
  std::vector<pollfd> waits{{stop_.Fd(), POLLIN, 0}};
  for (pcap_t* handle : handles_) waits.push_back(pollfd{pcap_get_selectable_fd(handle), POLLIN, 0});
  for (;;) {
    // Each wait lasts at most five block timeouts; every handle is then dispatched whether ready
    // or not, and a non-blocking dispatch with nothing pending returns at once.
    int ready = poll(waits.data(), waits.size(), kBlockTimeoutMs * 5);
    if (ready < 0 && errno == EINTR) continue;
    // waits[0] is the stop event: its becoming readable, or a poll error other than an interrupt,
    // ends the thread.
    if (ready < 0 || waits[0].revents != 0) return;
    for (size_t k = 1; k < waits.size(); ++k) {
      pcap_dispatch(handles_[k - 1], kFramesPerTurn, &LiveConnectionCapture::OnFrame, reinterpret_cast<u_char*>(this));
    }
  }
}

}  // namespace zv::driver
