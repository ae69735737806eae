/*
 * Sends one composed frame through its adapter's device after checking engine readiness, adapter
 * state and frame bounds.
 */
#include "engine/capture/send_packet.h"

#include "engine/core/engine_state.h"

int PsSendPacket(const ZV_SEND_PACKET* frame) {
  if (!EngineReady()) return PS_NOT_INITIALIZED;
  if (frame == nullptr || frame->FrameAdapter == nullptr || frame->FrameAdapter->Open == 0) {
    return PS_ADAPTER_NOT_OPEN;
  }
  // A length past the data buffer is refused, so the driver is never handed bytes beyond it.
  if (frame->FrameLength > frame->FrameData.Size || (frame->FrameLength != 0 && frame->FrameData.Data == nullptr)) {
    return PS_FAILURE;
  }
  bool taken = zv::driver::WriteFrame(frame->FrameAdapter->Device, frame->FrameData.Data, frame->FrameLength);
  return taken ? PS_SUCCESS : PS_FAILURE;
}
