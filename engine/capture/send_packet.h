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

// PS_NOT_INITIALIZED when the engine is not ready; PS_ADAPTER_NOT_OPEN without a frame,
// without an adapter or when the adapter is not open; PS_SUCCESS when the driver took the
// frame; PS_FAILURE when it refused it or the frame's length exceeds its data.
int PsSendPacket(const ZV_SEND_PACKET* frame);
