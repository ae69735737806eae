/*
 * Runs one libpcap handle per open live adapter. Open checks the interface and creates the handle;
 * Activate configures the ring, confirms the link type and installs a keep-nothing filter, so
 * nothing is delivered until SetCaptureMode asks for it. Read dispatches one frame at a time into
 * the caller's buffer as a capture record; a read failure checks whether the interface vanished
 * and, if so, marks the device gone. mutex_ serializes the handle calls, and gone_ makes later
 * reads, writes and mode changes fail at once.
 */
#include "platform/driver/live_adapter_device.h"

#include <linux/if_packet.h>
#include <sys/socket.h>

#include "platform/driver/driver_reports.h"
#include "platform/driver/frame_record.h"
#include "platform/driver/link_type_medium.h"
#include "platform/driver/live_interfaces.h"
#include "platform/time_utils.h"

namespace zv::driver {

namespace {

// Kernel ring for the handle, in blocks that pack frames by their own size. A block is
// handed over when full or kBlockTimeoutMs after its first frame, which bounds the delay.
// (libpcap's immediate mode would give every frame a slot of the whole snapshot length,
// so the same memory would hold a few hundred frames instead of tens of thousands.)
constexpr int kRingBytes = 16 * 1024 * 1024;
constexpr int kBlockTimeoutMs = 10;
// How often an interface that was taken down is looked at again.
constexpr int kRecheckMs = 250;
// The snapshot length is the read buffer minus the capture header, so a kept frame fits behind its
// header in a kLiveReadBufferSize buffer without being cut further.
constexpr int kSnapshotLength = static_cast<int>(FrameRoom(kLiveReadBufferSize));

DriverError ErrorOfActivation(int status) {
  switch (status) {
    case PCAP_ERROR_PERM_DENIED: return DriverError::AccessDenied;
    case PCAP_ERROR_NO_SUCH_DEVICE: return DriverError::NoSuchDevice;
    default: return DriverError::Failed;
  }
}

}  // namespace

std::shared_ptr<LiveAdapterDevice> LiveAdapterDevice::Open(const std::string& name) {
  std::optional<InterfaceFacts> facts = ReadCaptureFacts(name);
  if (!facts || !facts->linkType) {
    Fail(DriverError::NoSuchDevice, "no interface \"" + name + "\" of a link type that is captured");
    return nullptr;
  }
  char error[PCAP_ERRBUF_SIZE] = {};
  pcap_t* handle = pcap_create(name.c_str(), error);
  if (handle == nullptr) {
    Fail(DriverError::Failed, error);
    return nullptr;
  }
  // The constructor is private, hence new; from here the device owns the handle, so a failing
  // Activate closes it through the destructor when device is released.
  std::shared_ptr<LiveAdapterDevice> device(new LiveAdapterDevice(name, handle, facts->index, *facts->linkType));
  if (!device->Activate()) return nullptr;
  return device;
}

LiveAdapterDevice::LiveAdapterDevice(std::string name, pcap_t* handle, int interfaceIndex, DWORD linkType)
    : name_(std::move(name)), handle_(handle), interfaceIndex_(interfaceIndex), linkType_(linkType) {}

LiveAdapterDevice::~LiveAdapterDevice() { pcap_close(handle_); }

bool LiveAdapterDevice::Activate() {
  // These options only take effect if set before pcap_activate; promiscuous mode stays off here
  // and is switched per capture mode through a socket membership instead.
  pcap_set_snaplen(handle_, kSnapshotLength);
  pcap_set_promisc(handle_, 0);
  pcap_set_timeout(handle_, kBlockTimeoutMs);
  pcap_set_buffer_size(handle_, kRingBytes);
  pcap_set_tstamp_precision(handle_, PCAP_TSTAMP_PRECISION_NANO);
  int status = pcap_activate(handle_);
  if (status < 0) {
    std::string reason = pcap_geterr(handle_);
    return Fail(ErrorOfActivation(status), "cannot capture on \"" + name_ + "\": " + reason);
  }
  // For cooked v2 the handle is switched to that DLT explicitly; the check below then refuses any
  // interface whose handle did not adopt the expected link type.
  if (linkType_ == kLinkTypeLinuxCooked2) pcap_set_datalink(handle_, DltFromLinkType(linkType_));  // as tcpdump -i any
  if (LinkTypeFromDlt(pcap_datalink(handle_)) != linkType_) {
    return Fail(DriverError::NoSuchDevice, "\"" + name_ + "\" does not give frames of link type " + LinkTypeName(linkType_));
  }
  char error[PCAP_ERRBUF_SIZE] = {};
  if (pcap_setnonblock(handle_, 1, error) != 0) return Fail(DriverError::Failed, error);
  // Nanosecond precision may be refused; the flag tells CopyFrame whether tv_usec holds
  // nanoseconds or microseconds.
  nanosecondStamps_ = pcap_get_tstamp_precision(handle_) == PCAP_TSTAMP_PRECISION_NANO;
  pollFd_ = pcap_get_selectable_fd(handle_);
  if (pollFd_ < 0) return Fail(DriverError::Failed, "\"" + name_ + "\" has no descriptor to wait on");
  // Starting with the keep-nothing filter means an opened device delivers no frames until
  // SetCaptureMode picks a non-zero mode.
  return InstallFilter(false);
}

bool LiveAdapterDevice::InstallFilter(bool deliver) {
  // One instruction: keep the whole frame, or keep nothing.
  bpf_insn instruction = BPF_STMT(BPF_RET | BPF_K, deliver ? static_cast<bpf_u_int32>(kSnapshotLength) : 0u);
  bpf_program program{1, &instruction};
  if (pcap_setfilter(handle_, &program) != 0) return Fail(DriverError::Failed, pcap_geterr(handle_));
  delivering_ = deliver;
  return true;
}

bool LiveAdapterDevice::SetPromiscuous(bool on) {
  // A request for the state already in effect does nothing, and non-Ethernet links report success
  // without touching the socket.
  if (on == promiscuous_ || linkType_ != kLinkTypeEthernet) return true;  // only Ethernet links filter by address
  packet_mreq membership{};
  membership.mr_ifindex = interfaceIndex_;
  membership.mr_type = PACKET_MR_PROMISC;
  int option = on ? PACKET_ADD_MEMBERSHIP : PACKET_DROP_MEMBERSHIP;
  // pcap_set_promisc cannot change an activated handle, so the flag is switched through a
  // membership on libpcap's own packet socket.
  if (setsockopt(pcap_fileno(handle_), SOL_PACKET, option, &membership, sizeof membership) != 0) {
    return Fail(DriverError::Failed, "cannot switch promiscuous mode on \"" + name_ + "\"");
  }
  promiscuous_ = on;
  return true;
}

bool LiveAdapterDevice::SetCaptureMode(uint32_t mode) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (gone_) return Fail(DriverError::DeviceGone, "\"" + name_ + "\" has disappeared");
  bool deliver = mode != 0;
  if (deliver) return SetPromiscuous(true) && InstallFilter(true);
  // Off closes the filter first and drops promiscuous mode even if that failed; the result is true
  // only when both steps succeeded.
  bool filtered = InstallFilter(false);
  return SetPromiscuous(false) && filtered;
}

namespace {

// Where one dispatched frame goes.
struct ReadTarget {
  uint8_t* buffer;
  uint32_t size;
  bool nanosecondStamps;
  uint32_t medium;
  uint32_t written;
};

// Without nanosecond stamps tv_usec holds microseconds and is scaled by 1000, e.g. 250 becomes
// 250000 ns, before FileTimeFromUnix combines it with the seconds.
void CopyFrame(u_char* user, const pcap_pkthdr* header, const u_char* data) {
  auto* target = reinterpret_cast<ReadTarget*>(user);
  uint32_t fraction = static_cast<uint32_t>(header->ts.tv_usec) * (target->nanosecondStamps ? 1u : 1000u);
  FrameFacts facts{zv::platform::FileTimeFromUnix(header->ts.tv_sec, fraction), header->len, target->medium};
  target->written = WriteFrameRecord(target->buffer, target->size, facts, data, header->caplen);
}

}  // namespace

ReadResult LiveAdapterDevice::Read(uint8_t* buffer, uint32_t size, uint32_t* bytesRead) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (gone_) return ReadResult::Gone;
  for (;;) {
    ReadTarget target{buffer, size, nanosecondStamps_, Medium(), 0};
    int status = pcap_dispatch(handle_, 1, CopyFrame, reinterpret_cast<u_char*>(&target));
    if (status == 0 || status == PCAP_ERROR_BREAK) return ReadResult::NoFrame;
    if (status < 0) return ReadFailure();
    // Frames captured while the filter was open can still sit in the ring after mode 0 is set;
    // each is read and discarded, and the loop tries the next.
    if (!delivering_) continue;  // left in the ring from before the mode changed
    *bytesRead = target.written;
    return target.written != 0 ? ReadResult::Frame : ReadResult::Failed;
  }
}

int LiveAdapterDevice::RecheckInterval() {
  std::lock_guard<std::mutex> lock(mutex_);
  // libpcap asks for a bounded wait once it has seen the interface go down.
  return !gone_ && pcap_get_required_select_timeout(handle_) != nullptr ? kRecheckMs : -1;
}

// Called from Read with mutex_ held. A read error alone does not mark the device gone: only a name
// that no longer resolves, or resolves to another index, does, and gone_ is never cleared.
ReadResult LiveAdapterDevice::ReadFailure() {
  if (!InterfaceGone()) {
    Fail(DriverError::Failed, pcap_geterr(handle_));
    return ReadResult::Failed;
  }
  gone_ = true;
  Fail(DriverError::DeviceGone, "\"" + name_ + "\" has disappeared");
  Report("the adapter \"" + name_ + "\" has disappeared; its capture has ended");
  return ReadResult::Gone;
}

bool LiveAdapterDevice::InterfaceGone() const {
  std::optional<InterfaceFacts> facts = ReadCaptureFacts(name_);
  // A different index means the name now belongs to a new interface, so this handle no longer
  // captures it.
  return !facts || facts->index != interfaceIndex_;
}

bool LiveAdapterDevice::Write(const uint8_t* frame, uint32_t length) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (gone_) return Fail(DriverError::DeviceGone, "\"" + name_ + "\" has disappeared");
  if (pcap_inject(handle_, frame, length) == static_cast<int>(length)) return true;
  return Fail(DriverError::Failed, pcap_geterr(handle_));
}

bool LiveAdapterDevice::ReadDropCounts(DropCountsReply* counts) {
  std::lock_guard<std::mutex> lock(mutex_);
  pcap_stat statistics{};
  if (pcap_stats(handle_, &statistics) != 0) return Fail(DriverError::Failed, pcap_geterr(handle_));
  *counts = DropCountsReply{statistics.ps_drop, statistics.ps_ifdrop};
  return true;
}

bool LiveAdapterDevice::ReadHardwareAddress(bool permanent, HardwareAddress* address) {
  if (linkType_ != kLinkTypeEthernet) {
    return Fail(DriverError::InvalidParameter, "\"" + name_ + "\" has no hardware address");
  }
  // A permanent request falls back to the current address when the burnt-in one cannot be read.
  if (permanent) {
    if (std::optional<HardwareAddress> burntIn = ReadPermanentAddress(name_)) {
      *address = *burntIn;
      return true;
    }
  }
  std::optional<InterfaceFacts> facts = ReadInterfaceFacts(name_);
  if (!facts) return Fail(DriverError::DeviceGone, "\"" + name_ + "\" has disappeared");
  *address = facts->currentAddress;
  return true;
}

}  // namespace zv::driver
