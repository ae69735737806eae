// The Client Hello and Server Hello messages (RFC 8446 section 4.1.2 and 4.1.3, RFC 5246
// section 7.4.1): the values the summary shows and the nodes of their bodies.
#pragma once

#include "sdk/decoder.h"

namespace zv::tlsdecode {

// The keys of the hello messages' fields, listed with the protocol's own.
extern const decoder::FieldKey* const kHelloKeys[];

constexpr BYTE kClientHello = 1;
constexpr BYTE kServerHello = 2;

// The host name of a Client Hello's server_name extension (RFC 6066 section 3); empty
// when it has none.
decoder::FixedText<256> ClientHelloServerName(const decoder::FrameView& body);
// The cipher suite a Server Hello chose; false when the body is too short for it.
bool ServerHelloSuite(const decoder::FrameView& body, WORD& suite);

// The nodes of a hello body starting at byte `at` of the layer, below `node`; a length
// that runs past the body gets a Malformed node there and ends the walk. `whole` is false
// when the segment cut the body short: the walk then just stops.
void DescribeClientHello(const decoder::FrameView& body, DWORD at, bool whole, decoder::FieldTree& tree,
                         decoder::FieldNode* node);
void DescribeServerHello(const decoder::FrameView& body, DWORD at, bool whole, decoder::FieldTree& tree,
                         decoder::FieldNode* node);

}  // namespace zv::tlsdecode
