// DHCP options (RFC 2132 and the later option documents named in dhcp_options.cpp): their
// names and the node each option shows.
#pragma once

#include "sdk/decoder.h"

namespace zv::dhcpdecode {

constexpr BYTE kPadOption = 0;
constexpr BYTE kEndOption = 255;
constexpr BYTE kMessageTypeOption = 53;

// The keys of option values (dhcp.option.*), listed with the protocol's own.
extern const decoder::FieldKey* const kDhcpOptionKeys[];

const char* DhcpOptionName(BYTE code);
const char* DhcpMessageTypeName(BYTE type);

// One option's node under `parent`: "Option: (53) DHCP Message Type = Discover"; the
// option's bytes (code and length included) start at `at` of the layer.
void DescribeDhcpOption(const decoder::FrameView& message, DWORD at, decoder::FieldTree& tree,
                        decoder::FieldNode* parent);

}  // namespace zv::dhcpdecode
