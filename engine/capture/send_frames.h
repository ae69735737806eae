// The packet generator's frames. They belong to the program run, not to the generator
// window: closing the window keeps them and reopening it lists them again. Each frame
// holds a counted reference to its adapter block, so a frame whose adapter was closed
// meanwhile still finds the block with its open flag cleared.
#pragma once

#include <string>
#include <vector>

#include "engine/capture/send_packet.h"

// What the frame editor composes: the adapter to send on, a description and the bytes.
struct ComposedFrame {
  ZV_ADAPTER_OPEN_BLOCK* Adapter = nullptr;  // borrowed; a frame made from it takes its own reference
  std::string Description;
  std::vector<BYTE> Bytes;
};

// A new frame (not yet in SendFrames) holding a reference to the adapter; null when out
// of memory.
ZV_SEND_PACKET* CreateSendFrame(const ComposedFrame& content);
// Replaces the frame's adapter, description and bytes; false (frame unchanged) when out
// of memory.
bool ReplaceSendFrame(ZV_SEND_PACKET* frame, const ComposedFrame& content);
// Releases the frame's adapter reference and buffers, then the frame itself.
void FreeSendFrame(ZV_SEND_PACKET* frame);

// The description up to its terminating NUL (or the end of its buffer).
std::string SendFrameDescription(const ZV_SEND_PACKET& frame);
// The frame's adapter, description and bytes (the bytes never read past its buffer).
ComposedFrame SendFrameContent(const ZV_SEND_PACKET& frame);
// What PsSendPacket checks before it reaches the driver: an adapter that is open.
bool SendFrameAdapterOpen(const ZV_SEND_PACKET& frame);

// Every frame of the program run, in the order they were added.
std::vector<ZV_SEND_PACKET*>& SendFrames();
// Takes the frame out of SendFrames (when it is there) and frees it.
void RemoveSendFrame(ZV_SEND_PACKET* frame);
// Frees every frame and empties SendFrames (at program end).
void ReleaseSendFrames();

// How the generator sends, for the program run (not stored): the pause between frames in
// milliseconds (0: as fast as possible) and the number of rounds (0: until stopped).
struct SendOptions {
  DWORD SendDelay = 10;
  DWORD SendRepeat = 1;
};
SendOptions& CurrentSendOptions();
