// 802.11 management frame bodies (IEEE Std 802.11-2020 clause 9.3.3): the fixed fields
// of association, reassociation, probe, beacon, disassociation, authentication and
// deauthentication frames (clause 9.4.1), then the elements (clause 9.4.2: an ID, a
// length and that many bytes) with the SSID, supported rates and DS parameter set shown;
// the walk ends at an element that runs past the body.
#include <cstdint>

#include "decoders/wlandecode/wlan_frame.h"

namespace zv::wlandecode {

using namespace zv::decoder;

// Keys attached to nodes below with SetKey or SetTextKey, so the SSID, beacon interval,
// capabilities, current channel and element ID each carry a named value besides their display
// text.
constexpr FieldKey kSsidKey{"wlan.ssid", ZV_FIELD_TEXT, "SSID", nullptr};
constexpr FieldKey kBeaconIntervalKey{"wlan.fixed.beacon", ZV_FIELD_UNSIGNED, "Beacon Interval", nullptr};
constexpr FieldKey kCapabilitiesKey{"wlan.fixed.capabilities", ZV_FIELD_UNSIGNED, "Capabilities Information",
                                    nullptr};
constexpr FieldKey kChannelKey{"wlan.ds.current_channel", ZV_FIELD_UNSIGNED, "Current Channel", nullptr};
constexpr FieldKey kElementKey{"wlan.tag.number", ZV_FIELD_UNSIGNED, "Element ID", nullptr};

namespace {

// Element IDs that DescribeElement decodes further; ElementName also names them.
constexpr BYTE kSsid = 0;
constexpr BYTE kSupportedRates = 1;
constexpr BYTE kDsParameterSet = 3;

// Bytes of fixed fields before the elements; -1 for a subtype without elements.
int FixedLength(BYTE subtype) {
  // A length of 0 still counts as decoded: HasDecodedBody and both walks treat only the negative
  // result as a subtype they leave alone. Subtypes 3 and 8 share the lengths of 1 and 5, and
  // DescribeFixedFields shows them the same way.
  switch (subtype) {
    case 0: return 4;    // capabilities, listen interval
    case 1: return 6;    // capabilities, status, association id
    case 2: return 10;   // capabilities, listen interval, current AP address
    case 3: return 6;
    case 4: return 0;    // probe request: elements only
    case 5: return 12;   // timestamp, beacon interval, capabilities
    case 8: return 12;
    case 11: return 6;   // algorithm, transaction sequence, status
    default: return -1;
  }
}

// The byte at `at` is the low byte, so bytes 64 00 read as 100.
WORD U16Le(const FrameView& bytes, DWORD at) { return static_cast<WORD>(bytes.U8(at) | bytes.U8(at + 1) << 8); }

// Reads use offsets within `body`, which starts at the fixed fields, while node ranges add the
// same offsets to `base`, their position in the whole frame. The caller has already checked that
// FixedLength(subtype) bytes exist; subtypes with no branch here add nothing.
void DescribeFixedFields(BYTE subtype, const FrameView& body, DWORD base, FieldNode* fixed, FieldTree& tree) {
  if (subtype == 5 || subtype == 8) {
    // Eight bytes read as two little-endian 32-bit halves, the low half first at offset 0.
    uint64_t timestamp = uint64_t{body.U32LittleEndian(0)} | uint64_t{body.U32LittleEndian(4)} << 32;
    tree.Add(fixed, Bytes(base, 8), "Timestamp", "Timestamp = %llu", static_cast<unsigned long long>(timestamp));
    WORD interval = U16Le(body, 8);
    SetKey(tree.Add(fixed, Bytes(base + 8, 2), "Beacon Interval", "Beacon Interval = %u TU", interval),
           kBeaconIntervalKey, interval);
    WORD capabilities = U16Le(body, 10);
    // Bit 0x0010 adds the Privacy note, so 0x0431 shows as 0x0431 (Privacy) and 0x0421 without it.
    SetKey(tree.Add(fixed, Bytes(base + 10, 2), "Capabilities", "Capabilities Information = 0x%04X%s", capabilities,
                    (capabilities & 0x0010) != 0 ? " (Privacy)" : ""),
           kCapabilitiesKey, capabilities);
  } else if (subtype <= 3) {
    WORD capabilities = U16Le(body, 0);
    SetKey(tree.Add(fixed, Bytes(base, 2), "Capabilities", "Capabilities Information = 0x%04X", capabilities),
           kCapabilitiesKey, capabilities);
    // Everything after the two capability bytes is one block: subtype 2 has 10 fixed bytes, so 8
    // bytes starting at base + 2; subtypes 1 and 3 give 4 bytes.
    DWORD rest = static_cast<DWORD>(FixedLength(subtype)) - 2;
    tree.Add(fixed, Bytes(base + 2, rest), "Other Fixed Fields", "Other Fixed Fields = %u bytes", rest);
  } else if (subtype == 11) {
    tree.Add(fixed, Bytes(base, 2), "Authentication Algorithm", "Authentication Algorithm = %u", U16Le(body, 0));
    tree.Add(fixed, Bytes(base + 2, 2), "Transaction Sequence", "Transaction Sequence = %u", U16Le(body, 2));
    tree.Add(fixed, Bytes(base + 4, 2), "Status Code", "Status Code = %u", U16Le(body, 4));
  }
}

void DescribeRates(const FrameView& value, DWORD at, FieldNode* element, FieldTree& tree) {
  FixedText<ZV_FIELD_TEXT_SIZE> list;
  char* out = list.text;
  size_t left = sizeof list.text;
  // The loop stops once 16 or fewer bytes of the text are left, so a long element lists only its
  // first rates while the node still spans all its value bytes.
  for (DWORD i = 0; i < value.Length() && left > 16; ++i) {
    BYTE rate = value.U8(i) & 0x7F;
    // FormatText writes at `out`; the scan after it moves `out` to the new terminator and shrinks
    // `left` by the same count, so the next rate is appended.
    FormatText(out, left, "%s%u%s%s", i == 0 ? "" : " ", rate / 2u, rate % 2 ? ".5" : "",
               (value.U8(i) & 0x80) != 0 ? "(B)" : "");
    while (*out != '\0') ++out, --left;
  }
  tree.Add(element, Bytes(at, value.Length()), "Supported Rates", "Supported Rates = %s Mb/s", list.c_str());
}

void DescribeElement(BYTE id, const FrameView& value, DWORD at, FieldNode* element, FieldTree& tree) {
  // `value` holds only the element body and `at` is its frame offset, so the SSID, rates and
  // channel nodes cover the value bytes without the ID and length.
  if (id == kSsid) {
    FixedText<ZV_FIELD_TEXT_SIZE> ssid;
    CopyFrameText(ssid.text, sizeof ssid.text, value);
    SetTextKey(tree.Add(element, Bytes(at, value.Length()), "SSID", "SSID = \"%s\"", ssid.c_str()), kSsidKey,
               ssid.c_str());
  } else if (id == kSupportedRates) {
    DescribeRates(value, at, element, tree);
  } else if (id == kDsParameterSet && value.Has(1)) {
    SetKey(tree.Add(element, Bytes(at, 1), "Current Channel", "Current Channel = %u", value.U8(0)), kChannelKey,
           value.U8(0));
  }
}

// Used only for the Tag line; IDs without a name show as Element.
const char* ElementName(BYTE id) {
  switch (id) {
    case kSsid: return "SSID";
    case kSupportedRates: return "Supported Rates";
    case kDsParameterSet: return "DS Parameter Set";
    case 5: return "Traffic Indication Map";
    case 7: return "Country";
    case 45: return "HT Capabilities";
    case 48: return "RSN";
    case 50: return "Extended Supported Rates";
    case 61: return "HT Operation";
    case 221: return "Vendor Specific";
    default: return "Element";
  }
}

}  // namespace

// True also for subtype 4, whose body has no fixed fields.
bool HasDecodedBody(BYTE subtype) { return FixedLength(subtype) >= 0; }

// Finds the first SSID without building a tree. A subtype without a layout returns an empty
// result; a body shorter than its fixed fields, or an element whose header or value runs past the
// body, sets cutShort. Elements are stepped by 2 plus their length byte: with 12 fixed bytes and
// an SSID of length 4 at offset 12, ssidOffset is 14, ssidLength 4 and the next element starts at
// 18.
ManagementBody ReadManagementBody(BYTE subtype, const FrameView& body) {
  ManagementBody found{};
  int fixed = FixedLength(subtype);
  if (fixed < 0) return found;
  if (!body.Has(static_cast<DWORD>(fixed))) {
    found.cutShort = true;
    return found;
  }
  for (DWORD at = static_cast<DWORD>(fixed); at < body.Length(); at += 2u + body.U8(at + 1)) {
    // The header check comes first so the length byte is read only when it exists; the walk stops
    // here, keeping any SSID already found.
    if (!body.Has(at + 2) || !body.Has(at + 2 + body.U8(at + 1))) {
      found.cutShort = true;
      break;
    }
    // Only the first SSID element is recorded; later ones are skipped.
    if (body.U8(at) == kSsid && !found.hasSsid) {
      found.hasSsid = true;
      found.ssidOffset = at + 2;
      found.ssidLength = body.U8(at + 1);
    }
  }
  return found;
}

// A body shorter than its fixed fields adds nothing, and a truncated element just ends the walk
// with no mark. Tagged Parameters spans every byte after the fixed fields, including a trailing
// element that gets no Tag node.
void DescribeManagementBody(BYTE subtype, const FrameView& body, DWORD bodyOffset, FieldNode* top, FieldTree& tree) {
  int fixedLength = FixedLength(subtype);
  if (fixedLength < 0 || !body.Has(static_cast<DWORD>(fixedLength))) return;
  const DWORD fixed = static_cast<DWORD>(fixedLength);
  // Probe requests, with 0 fixed bytes, get no Fixed Parameters node.
  if (fixed > 0) {
    FieldNode* node = tree.Add(top, Bytes(bodyOffset, fixed), "Fixed Parameters", "Fixed Parameters = %u bytes", fixed);
    DescribeFixedFields(subtype, body, bodyOffset, node, tree);
  }
  if (body.Length() == fixed) return;
  FieldNode* tagged = tree.Add(top, Bytes(bodyOffset + fixed, body.Length() - fixed), "Tagged Parameters",
                               "Tagged Parameters = %u bytes", body.Length() - fixed);
  // Needs both header bytes at `at`, so a single trailing byte ends the loop.
  for (DWORD at = fixed; body.Has(at + 2);) {
    BYTE id = body.U8(at);
    BYTE length = body.U8(at + 1);
    if (!body.Has(at + 2 + length)) break;
    FieldNode* element = tree.Add(tagged, Bytes(bodyOffset + at, 2u + length), "Tag", "Tag %u(%s), Length = %u", id,
                                  ElementName(id), length);
    SetKey(element, kElementKey, id);
    // The value slice starts after the ID and length bytes, at frame offset bodyOffset + at + 2.
    DescribeElement(id, body.Slice(at + 2, length), bodyOffset + at + 2, element, tree);
    at += 2u + length;
  }
}

}  // namespace zv::wlandecode
