// The PPPoE decoder library: the discovery and session stages of PPP over Ethernet and
// the PPP control protocols LCP, PAP and IPCP.
#pragma once

#include "sdk/decoder.h"

namespace zv::pppoedecode {

extern decoder::Protocol gSessionStage;
extern decoder::Protocol gDiscoveryStage;
extern decoder::Protocol gLcp;
extern decoder::Protocol gPap;
extern decoder::Protocol gIpcp;

int RegisterSessionStage();
int RegisterDiscoveryStage();
int RegisterLcp();
int RegisterPap();
int RegisterIpcp();

// The 6-byte PPPoE header both stages begin with.
constexpr DWORD kPppoeHeaderLength = 6;
enum PppoeHeaderField : DWORD {
  kVersionAndType = 0,
  kCode = 1,
  kSessionId = 2,
  kPayloadLength = 4,
};

// Version, Type, Code, Session Id and Length under a stage's top node.
void DescribePppoeHeader(const decoder::FrameView& header, decoder::FieldNode* top, decoder::FieldTree& tree);

}  // namespace zv::pppoedecode
