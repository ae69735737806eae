/*
 * Owns the packet generator's frames for the program run. Each frame holds copies of its
 * description and bytes in separately allocated buffers, plus a counted adapter reference. Create,
 * Replace and Free keep that reference balanced. SendFrames is the list the generator keeps;
 * frames made by CreateSendFrame join it only when the caller adds them, and leave it through
 * RemoveSendFrame or ReleaseSendFrames, which also free them. CurrentSendOptions is a separate
 * static for the run's send settings.
 */
#include "engine/capture/send_frames.h"

#include <algorithm>
#include <cstring>

#include "sdk/buffer_ptr.h"

namespace {

// Fresh buffers for the content; false (nothing allocated) when out of memory.
bool AllocateContent(const ComposedFrame& content, bufferPtr<char>& description, bufferPtr<BYTE>& data) {
  // One byte more than the text gives room for a terminating NUL. Readers bound the text by the
  // buffer size with strnlen, so they stay inside it either way.
  description = AllocateBufferPtr<char>(static_cast<DWORD>(content.Description.size() + 1));
  data = AllocateBufferPtr<BYTE>(static_cast<DWORD>(content.Bytes.size()));
  // If either allocation fails, both buffers are released, so the caller receives nothing it must
  // free.
  if (description.Data == nullptr || data.Data == nullptr) {
    ReleaseBufferPtr(description);
    ReleaseBufferPtr(data);
    return false;
  }
  std::memcpy(description.Data, content.Description.data(), content.Description.size());
  if (!content.Bytes.empty()) std::memcpy(data.Data, content.Bytes.data(), content.Bytes.size());
  return true;
}

}  // namespace

ZV_SEND_PACKET* CreateSendFrame(const ComposedFrame& content) {
  auto* frame = new ZV_SEND_PACKET{};
  // No adapter reference is taken before this point, so on failure deleting the bare frame undoes
  // everything.
  if (!AllocateContent(content, frame->FrameDescription, frame->FrameData)) {
    delete frame;
    return nullptr;
  }
  frame->FrameLength = static_cast<DWORD>(content.Bytes.size());
  frame->FrameAdapter = content.Adapter;
  if (content.Adapter != nullptr) ReferenceAdapterBlock(content.Adapter);
  return frame;
}

bool ReplaceSendFrame(ZV_SEND_PACKET* frame, const ComposedFrame& content) {
  bufferPtr<char> description{};
  bufferPtr<BYTE> data{};
  // Allocating before touching the frame is what leaves it unchanged on failure.
  if (!AllocateContent(content, description, data)) return false;
  // The new adapter is referenced before the old one is released. When both are the same block,
  // the count never drops to zero in between.
  if (content.Adapter != nullptr) ReferenceAdapterBlock(content.Adapter);
  if (frame->FrameAdapter != nullptr) ReleaseAdapterBlock(frame->FrameAdapter);
  ReleaseBufferPtr(frame->FrameDescription);
  ReleaseBufferPtr(frame->FrameData);
  frame->FrameAdapter = content.Adapter;
  frame->FrameDescription = description;
  frame->FrameLength = static_cast<DWORD>(content.Bytes.size());
  frame->FrameData = data;
  return true;
}

void FreeSendFrame(ZV_SEND_PACKET* frame) {
  if (frame == nullptr) return;
  if (frame->FrameAdapter != nullptr) ReleaseAdapterBlock(frame->FrameAdapter);
  ReleaseBufferPtr(frame->FrameDescription);
  ReleaseBufferPtr(frame->FrameData);
  delete frame;
}

std::string SendFrameDescription(const ZV_SEND_PACKET& frame) {
  const bufferPtr<char>& text = frame.FrameDescription;
  if (text.Data == nullptr) return {};
  return std::string(text.Data, strnlen(text.Data, text.Size));
}

ComposedFrame SendFrameContent(const ZV_SEND_PACKET& frame) {
  ComposedFrame content;
  content.Adapter = frame.FrameAdapter;
  content.Description = SendFrameDescription(frame);
  if (frame.FrameData.Data != nullptr) {
    // A length larger than the data buffer is cut to the buffer size, so the copy never reads past
    // it.
    DWORD length = std::min(frame.FrameLength, frame.FrameData.Size);
    content.Bytes.assign(frame.FrameData.Data, frame.FrameData.Data + length);
  }
  return content;
}

bool SendFrameAdapterOpen(const ZV_SEND_PACKET& frame) {
  return frame.FrameAdapter != nullptr && frame.FrameAdapter->Open != 0;
}

std::vector<ZV_SEND_PACKET*>& SendFrames() {
  static std::vector<ZV_SEND_PACKET*> frames;
  return frames;
}

void RemoveSendFrame(ZV_SEND_PACKET* frame) {
  std::vector<ZV_SEND_PACKET*>& frames = SendFrames();
  // Erase-remove takes out every occurrence of the pointer. The frame is freed once, even if it
  // was never in the list.
  frames.erase(std::remove(frames.begin(), frames.end(), frame), frames.end());
  FreeSendFrame(frame);
}

void ReleaseSendFrames() {
  for (ZV_SEND_PACKET* frame : SendFrames()) FreeSendFrame(frame);
  SendFrames().clear();
  // shrink_to_fit also gives back the vector's capacity at program end.
  SendFrames().shrink_to_fit();
}

SendOptions& CurrentSendOptions() {
  static SendOptions options;
  return options;
}
