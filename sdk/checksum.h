// Checksum verification (the Internet checksum of RFC 1071): the one's-complement sum, the
// pseudo-header a transport layer asks its network layer for (RFC 793, RFC 768 for IPv4;
// RFC 8200 section 8.1 for IPv6), and the node that says whether a checksum is correct.
//
//   ChecksumCheck check = CheckTransportChecksum(input, 17, 6);   // at analysis
//   DescribeChecksum(tree, checksumNode, Bytes(6, 2), check);     // in the field tree
#pragma once

#include "sdk/field_tree.h"
#include "sdk/frame_view.h"
#include "sdk/layer.h"
#include "sdk/query.h"
#include "sdk/zvsdk.h"

namespace zv::decoder {

// Asked of the layer below by a transport layer during its analysis, with that layer's
// context; answered by IP and IPv6 (a protocol-level code, so never forwarded).
constexpr DWORD PA_QUERY_PSEUDO_HEADER = 213;

// The answer: the addresses and the upper-layer length the network layer claims.
struct PseudoHeader {
  DWORD addressLength;  // 4 or 16
  BYTE source[16];
  BYTE destination[16];
  DWORD upperLength;  // bytes of the transport message, as the network header says
  BYTE whole;         // 0 when the message is a fragment of a datagram
};

// The one's-complement sum of 16-bit words, bytes taken in pairs from the first (an odd
// last byte is padded with zero).
class InternetChecksum {
 public:
  void Add(const FrameView& bytes);
  void AddWord(WORD value);
  // The complement of the folded sum: 0 over a message that holds its correct checksum.
  WORD Value() const;

 private:
  DWORD sum_ = 0;
};

struct ChecksumCheck {
  enum State : BYTE { kNotChecked, kCorrect, kIncorrect, kNotCaptured, kFragment, kNotComputed };
  BYTE state = kNotChecked;
  WORD expected = 0;  // the checksum the message should carry (kIncorrect)
};

// A header or message that carries its own checksum at `checksumOffset` (IPv4 header,
// ICMP, IGMP): `claimedLength` bytes must have been captured.
ChecksumCheck CheckChecksum(const FrameView& bytes, DWORD claimedLength, DWORD checksumOffset);

// A message that carries its own checksum and ends where its network layer says (ICMP,
// IGMP): its length is the upper-layer length of the parent's pseudo-header when the
// parent gives one (a fragment is kFragment), else the bytes given.
ChecksumCheck CheckMessageChecksum(const LayerInput& input, DWORD checksumOffset);

// A transport message checked with its network layer's pseudo-header (TCP, UDP, ICMPv6):
// asks the parent layer for it; kNotChecked when the parent gives none (the connection
// monitor's packets, or a layer without addresses). A UDP checksum of 0 over IPv4 is
// kNotComputed (`zeroMeansNone`).
ChecksumCheck CheckTransportChecksum(const LayerInput& input, BYTE protocolNumber, DWORD checksumOffset,
                                     bool zeroMeansNone = false);

// The node under `parent` that tells the result: "[Checksum: correct]",
// "[Checksum: incorrect, should be 0x1234]", or why it was not verified; nothing for
// kNotChecked.
void DescribeChecksum(FieldTree& tree, FieldNode* parent, FieldExtent extent, const ChecksumCheck& check);

// Answers PA_QUERY_PSEUDO_HEADER with `header`.
int AnswerPseudoHeader(const Query& query, const PseudoHeader& header);

}  // namespace zv::decoder
