// IPv6 extension headers (RFC 8200 section 4): hop-by-hop and destination options with
// their option types (Pad1 and PadN, RFC 8200 section 4.2; router alert, RFC 2711; jumbo
// payload, RFC 2675; home address, RFC 6275), the routing header (types 0 and 2 list
// addresses, RFC 5095, RFC 6275) and the fragment header.
#include "decoders/ipv6decode/ipv6_extensions.h"

#include "decoders/ipv6decode/ipv6decode.h"

namespace zv::ipv6decode {

using namespace zv::decoder;

namespace {

// The next-header values that announce an extension header.
constexpr BYTE kHopByHop = 0;
constexpr BYTE kRouting = 43;
constexpr BYTE kFragment = 44;
constexpr BYTE kDestinationOptions = 60;
// The fragment header has a fixed size and no length byte.
constexpr DWORD kFragmentHeaderLength = 8;

// Only these four kinds are walked. Any other value, such as 6, ends the walk and becomes the
// upper protocol.
bool IsExtension(BYTE kind) {
  return kind == kHopByHop || kind == kRouting || kind == kFragment || kind == kDestinationOptions;
}

// The header's length from its own length byte; 0 when that byte was not captured.
DWORD HeaderLength(const FrameView& header, BYTE kind) {
  // The length byte counts 8-byte units beyond the first 8, so 0 means 8 bytes and 1 means 16.
  if (kind == kFragment) return kFragmentHeaderLength;
  if (!header.Has(2)) return 0;
  return 8u * (header.U8(1) + 1u);
}

// Routing types 0 and 2 carry addresses after 8 bytes; the final destination is the last.
void NoteRoutingDestination(const FrameView& header, DWORD offset, DWORD length, ExtensionChain& chain) {
  // Only types 0 and 2 with segments left redirect the pseudo-header destination. The length check
  // guarantees at least one address after the first 8 bytes. A 40-byte header at offset 40 puts
  // the final address at 40 + 40 - 16 = 64.
  BYTE type = header.U8(2);
  BYTE segmentsLeft = header.U8(3);
  if ((type == 0 || type == 2) && segmentsLeft != 0 && length >= 24) {
    chain.finalDestinationOffset = offset + length - 16;
  }
}

void NoteFragment(const FrameView& header, ExtensionChain& chain) {
  // The top 13 bits are the offset and bit 0 is More Fragments. With both zero, the packet is not
  // marked as a fragment.
  WORD field = header.U16(2);
  chain.fragmentOffset = field >> 3;
  if (chain.fragmentOffset != 0 || (field & 1) != 0) chain.fragment = 1;
}

}  // namespace

ExtensionChain WalkExtensions(const FrameView& datagram) {
  // Starts right after the fixed header, with the fixed header's destination at byte 24 as the
  // final destination.
  ExtensionChain chain{};
  chain.upperProtocol = datagram.U8(6);
  chain.upperOffset = kFixedHeaderLength;
  chain.finalDestinationOffset = 24;
  while (IsExtension(chain.upperProtocol)) {
    // Checked before storing, so headers[] never takes more than its 16 entries.
    if (chain.count == kMostExtensionHeaders) {
      chain.tooMany = 1;
      return chain;
    }
    BYTE kind = chain.upperProtocol;
    // The view runs from the header's start to the datagram end, so the fit check below respects
    // the trimmed datagram.
    FrameView header = datagram.From(chain.upperOffset);
    DWORD length = HeaderLength(header, kind);
    // A missing length byte or a header longer than the remaining bytes stops the walk, leaving
    // upperOffset at that header's start.
    if (length == 0 || !header.Has(length)) {
      chain.cutShort = 1;
      return chain;
    }
    if (kind == kRouting) NoteRoutingDestination(header, chain.upperOffset, length, chain);
    if (kind == kFragment) NoteFragment(header, chain);
    // A header is recorded only once it fits, so DescribeExtensions can slice each one unchecked.
    chain.headers[chain.count++] = ExtensionHeader{kind, chain.upperOffset, length};
    // Every extension header's first byte names what follows it.
    chain.upperProtocol = header.U8(0);
    chain.upperOffset += length;
  }
  return chain;
}

const char* ExtensionHeaderName(BYTE kind) {
  switch (kind) {
    case kHopByHop: return "Hop-by-Hop Options Header";
    case kRouting: return "Routing Header";
    case kFragment: return "Fragment Header";
    case kDestinationOptions: return "Destination Options Header";
    default: return "Unknown Header";
  }
}

namespace {

const char* OptionName(BYTE type) {
  switch (type) {
    case 0x00: return "Pad1";
    case 0x01: return "PadN";
    case 0x05: return "Router Alert";
    case 0xC2: return "Jumbo Payload";
    case 0xC9: return "Home Address";
    default: return "Unknown";
  }
}

// The type-length-value options of a hop-by-hop or destination options header.
void DescribeOptions(const FrameView& header, DWORD start, FieldTree& tree, FieldNode* node) {
  // Options begin after the next-header and length bytes.
  DWORD offset = 2;
  while (offset < header.Length()) {
    BYTE type = header.U8(offset);
    // Pad1 is a single byte with no length byte, so it advances by 1.
    if (type == 0) {
      tree.Add(node, Bytes(start + offset, 1), "Option", "Option: Pad1");
      ++offset;
      continue;
    }
    // Both the length byte and the data it announces must lie within this header's slice.
    // Otherwise the rest is malformed and the walk stops.
    if (!header.Has(offset + 2) || !header.Has(offset + 2 + header.U8(offset + 1))) {
      tree.Malformed(node, Bytes(start + offset, header.Length() - offset), "option 0x%02X runs past its header",
                     type);
      return;
    }
    DWORD dataLength = header.U8(offset + 1);
    FieldNode* option = tree.Add(node, Bytes(start + offset, 2 + dataLength), "Option",
                                 "Option: %s(0x%02X), Length = %u", OptionName(type), type, dataLength);
    // Inner fields are shown only at their expected sizes: 2 bytes for router alert, 4 for jumbo
    // payload.
    if (type == 0x05 && dataLength == 2) {
      tree.Add(option, Bytes(start + offset + 2, 2), "Router Alert", "Router Alert = %u", header.U16(offset + 2));
    } else if (type == 0xC2 && dataLength == 4) {
      tree.Add(option, Bytes(start + offset + 2, 4), "Jumbo Payload Length", "Jumbo Payload Length = %u",
               header.U32(offset + 2));
    }
    offset += 2 + dataLength;
  }
}

void DescribeRouting(const FrameView& header, DWORD start, FieldTree& tree, FieldNode* node) {
  BYTE type = header.U8(2);
  tree.Add(node, Bytes(start + 2, 1), "Routing Type", "Routing Type = %u", type);
  tree.Add(node, Bytes(start + 3, 1), "Segments Left", "Segments Left = %u", header.U8(3));
  if (type != 0 && type != 2) return;
  // Lists each whole 16-byte address from byte 8; a partial trailing address is skipped.
  for (DWORD offset = 8; header.Has(offset + 16); offset += 16) {
    BYTE address[16];
    header.Copy(offset, address);
    tree.Add(node, Bytes(start + offset, 16), "Address", "Address = %s", Ipv6AddressText(address).c_str());
  }
}

void DescribeFragment(const FrameView& header, DWORD start, FieldTree& tree, FieldNode* node) {
  WORD field = header.U16(2);
  // The offset counts 8-byte units. A field of 0x00B9 gives offset 23, or 184 bytes, with More
  // Fragments set.
  tree.Add(node, Bytes(start + 2, 2), "Fragment Offset", "Fragment Offset = %u(%u bytes)", field >> 3,
           8u * (field >> 3));
  tree.Add(node, Bits(start + 3, 0, 1), "More Fragments", "More Fragments = %s",
           (field & 1) != 0 ? "Yes" : "No");
  DWORD identification = header.U32(4);
  tree.Add(node, Bytes(start + 4, 4), "Identification", "Identification = 0x%08X", identification);
}

}  // namespace

void DescribeExtensions(const FrameView& datagram, const ExtensionChain& chain, FieldTree& tree, FieldNode* top) {
  // One node per recorded header. Each is sliced to its own length, so option and address parsing
  // cannot run into the next header.
  for (DWORD i = 0; i < chain.count; ++i) {
    const ExtensionHeader& extension = chain.headers[i];
    FrameView header = datagram.Slice(extension.offset, extension.length);
    BYTE next = header.U8(0);
    DWORD start = extension.offset;
    FieldNode* node = tree.Add(top, Bytes(start, extension.length), ExtensionHeaderName(extension.kind),
                               "%s: Next Header = %u(%s), Length = %u", ExtensionHeaderName(extension.kind), next,
                               IpProtocolName(next), extension.length);
    tree.Add(node, Bytes(start, 1), "Next Header", "Next Header = %u(%s)", next, IpProtocolName(next));
    // The fragment header has no length byte, so it gets no length node.
    if (extension.kind == kFragment) {
      DescribeFragment(header, start, tree, node);
      continue;
    }
    tree.Add(node, Bytes(start + 1, 1), "Header Extension Length", "Header Extension Length = %u(%u bytes)",
             header.U8(1), extension.length);
    if (extension.kind == kRouting) {
      DescribeRouting(header, start, tree, node);
    } else {
      DescribeOptions(header, start, tree, node);
    }
  }
}

}  // namespace zv::ipv6decode
