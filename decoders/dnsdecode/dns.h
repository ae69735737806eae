// The DNS decoder library: the one protocol "DNS" and the pieces of its field tree.
#pragma once

#include "sdk/decoder.h"

namespace zv::dnsdecode {

extern decoder::Protocol gDns;

int RegisterDns();

constexpr DWORD kHeaderLength = 12;

// Byte positions inside the header.
enum HeaderField : DWORD {
  kId = 0,
  kFirstFlags = 2,
  kSecondFlags = 3,
  kQuestionCount = 4,
  kAnswerCount = 6,
  kAuthorityCount = 8,
  kAdditionalCount = 10,
};

struct DnsContext {
  decoder::LayerContext layer;
  BYTE header[kHeaderLength];
  decoder::FrameView payload;  // everything after the header, within the analysed frame
};

// The QR bit of the first flags byte.
inline bool IsResponse(const decoder::FrameView& header) { return (header.U8(kFirstFlags) & 0x80) != 0; }
// Bits 6-3 of the first flags byte.
inline BYTE Opcode(const decoder::FrameView& header) { return (header.U8(kFirstFlags) >> 3) & 0x0F; }

// The fields of the 12-byte header under the top node: ID, both flags bytes with their
// bit pictures, and the four counts.
void DescribeHeader(const decoder::FrameView& header, decoder::FieldNode* top, decoder::FieldTree& tree);
// One node per record of the question, answer, authority and additional sections.
void DescribeSections(const DnsContext& dns, decoder::FieldNode* top, decoder::FieldTree& tree);

}  // namespace zv::dnsdecode
