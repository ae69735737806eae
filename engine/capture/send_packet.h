// Composed frames and sending them through the adapter they are bound to.
#pragma once

#include "engine/packets/adapter_block.h"
#include "sdk/zvsdk.h"

struct ZV_SEND_PACKET {
  ZV_ADAPTER_OPEN_BLOCK* FrameAdapter;  // holds a counted reference; may be closed meanwhile
  bufferPtr<char> FrameDescription;
  DWORD FrameLength;
  bufferPtr<BYTE> FrameData;  // the frame from the destination address on
};

// 3 when the engine is not ready; 21 without a frame, without an adapter or when the
// adapter is not open; 0 when the driver took the frame; 1 when it refused it or the
// frame's length exceeds its data.
int PsSendPacket(const ZV_SEND_PACKET* frame);
