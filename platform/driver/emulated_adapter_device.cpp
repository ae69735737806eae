/*
 * Read delivers the adapter's source frames first, inline or replayed from capture files through
 * libpcap, and then the frames queued by Receive, each wrapped by WriteFrameRecord. All state sits
 * under mutex_. The ready_ event is set by mode 1, Receive and MarkGone, and reset when Read finds
 * nothing. Write checks removal and frame length, then hands the frame to the shared world.
 */
#include "platform/driver/emulated_adapter_device.h"

#include "platform/driver/driver_reports.h"
#include "platform/driver/emulated_world.h"
#include "platform/driver/frame_record.h"
#include "platform/time_utils.h"

namespace zv::driver {

namespace {

constexpr uint32_t kShortestFrame = 14;  // an Ethernet header

}  // namespace

EmulatedAdapterDevice::EmulatedAdapterDevice(const EmulatedAdapter& adapter, std::shared_ptr<EmulatedWorld> world)
    : adapter_(adapter), world_(std::move(world)) {}

EmulatedAdapterDevice::~EmulatedAdapterDevice() { CloseReplay(); }

uint32_t EmulatedAdapterDevice::CaptureMode() {
  std::lock_guard<std::mutex> lock(mutex_);
  return mode_;
}

bool EmulatedAdapterDevice::SetCaptureMode(uint32_t mode) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (gone_) return Fail(DriverError::DeviceGone, "\"" + DeviceName() + "\" has been removed");
  // Any non-zero mode is stored as 1. Mode 1 wakes a poller so that pending frames are read, while
  // mode 0 clears the event.
  mode_ = mode != 0 ? 1 : 0;
  if (mode_ == 1) {
    ready_.Set();
  } else {
    ready_.Reset();
  }
  return true;
}

void EmulatedAdapterDevice::Receive(const uint8_t* frame, uint32_t length) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Frames that arrive while the mode is 0 or after removal are dropped, not queued.
  if (gone_ || mode_ == 0) return;
  received_.emplace_back(frame, frame + length);
  ready_.Set();
}

void EmulatedAdapterDevice::MarkGone() {
  std::lock_guard<std::mutex> lock(mutex_);
  gone_ = true;
  ready_.Set();
}

ReadResult EmulatedAdapterDevice::Read(uint8_t* buffer, uint32_t size, uint32_t* bytesRead) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (gone_) {
    // The removal is reported only once per device, but every later Read still returns Gone.
    if (!goneReported_) Report("the adapter \"" + DeviceName() + "\" has been removed; its capture has ended");
    goneReported_ = true;
    return ReadResult::Gone;
  }
  if (mode_ != 0 && NextSourceFrame(buffer, size, bytesRead)) return ReadResult::Frame;
  if (mode_ != 0 && !received_.empty()) {
    const std::vector<uint8_t>& frame = received_.front();
    FrameFacts facts{zv::platform::CurrentFileTime(), static_cast<uint32_t>(frame.size()), adapter_.medium};
    *bytesRead = WriteFrameRecord(buffer, size, facts, frame.data(), static_cast<uint32_t>(frame.size()));
    // The front frame is removed even when WriteFrameRecord wrote nothing, so a frame that does
    // not fit is lost and Read returns Failed.
    received_.pop_front();
    return *bytesRead != 0 ? ReadResult::Frame : ReadResult::Failed;
  }
  // With nothing to deliver, the event is cleared so the poller waits until Receive,
  // SetCaptureMode or MarkGone sets it again.
  ready_.Reset();
  return ReadResult::NoFrame;
}

bool EmulatedAdapterDevice::NextSourceFrame(uint8_t* buffer, uint32_t size, uint32_t* bytesRead) {
  while (nextSource_ < adapter_.sources.size()) {
    const EmulatedFrameSource& source = adapter_.sources[nextSource_];
    // A replay source yields frames until its file ends, fails to read or fails to open; it is
    // then closed, and the next source is tried in the same call.
    if (!source.replayPath.empty()) {
      if (NextReplayFrame(buffer, size, bytesRead)) return true;
      CloseReplay();
      ++nextSource_;
      continue;
    }
    // An inline frame is counted as used before it is written, so it is delivered at most once,
    // even when it does not fit.
    ++nextSource_;
    auto length = static_cast<uint32_t>(source.frame.size());
    FrameFacts facts{zv::platform::CurrentFileTime(), length, adapter_.medium};
    *bytesRead = WriteFrameRecord(buffer, size, facts, source.frame.data(), length);
    return *bytesRead != 0;
  }
  return false;
}

bool EmulatedAdapterDevice::NextReplayFrame(uint8_t* buffer, uint32_t size, uint32_t* bytesRead) {
  const std::string& path = adapter_.sources[nextSource_].replayPath;
  if (replay_ == nullptr) {
    char error[PCAP_ERRBUF_SIZE] = {};
    replay_ = pcap_open_offline_with_tstamp_precision(path.c_str(), PCAP_TSTAMP_PRECISION_NANO, error);
    if (replay_ == nullptr) {
      Report("cannot replay \"" + path + "\": " + error);
      return false;
    }
  }
  pcap_pkthdr* header = nullptr;
  const u_char* data = nullptr;
  if (pcap_next_ex(replay_, &header, &data) != 1) return false;
  uint64_t stamp = zv::platform::FileTimeFromUnix(header->ts.tv_sec, static_cast<uint32_t>(header->ts.tv_usec));
  // The record carries the frame's original length, while only caplen captured bytes are copied.
  FrameFacts facts{stamp, header->len, adapter_.medium};
  *bytesRead = WriteFrameRecord(buffer, size, facts, data, header->caplen);
  return *bytesRead != 0;
}

void EmulatedAdapterDevice::CloseReplay() {
  if (replay_ != nullptr) pcap_close(replay_);
  replay_ = nullptr;
}

bool EmulatedAdapterDevice::Write(const uint8_t* frame, uint32_t length) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (gone_) return Fail(DriverError::DeviceGone, "\"" + DeviceName() + "\" has been removed");
  }
  if (length < kShortestFrame || length > kEmulatedMaximumFrame) {
    return Fail(DriverError::InvalidParameter, "a frame of " + std::to_string(length) + " bytes cannot be sent");
  }
  return world_->Send(this, adapter_, frame, length);
}

bool EmulatedAdapterDevice::ReadHardwareAddress(bool permanent, HardwareAddress* address) {
  *address = permanent ? adapter_.permanentAddress : adapter_.currentAddress;
  return true;
}

}  // namespace zv::driver
