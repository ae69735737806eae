// Radiotap's defined fields (radiotap.org, "Defined fields"): alignment and size of each
// bit of the radiotap namespace, and the walk over a header's present bitmaps. Bit 29
// starts the next bitmap in the radiotap namespace again, bit 30 in a vendor namespace
// (whose fields are not decoded: the walk ends there), bit 31 says another bitmap follows.
#include "decoders/wlandecode/radiotap_fields.h"

#include <cstdint>

namespace zv::wlandecode {

using namespace zv::decoder;

// Key for the TSFT node; the walk sets keys only on the fields DescribeField decodes: TSFT, flags,
// rate, channel, signal, noise and antenna.
constexpr FieldKey kMacTimeKey{"radiotap.mactime", ZV_FIELD_UNSIGNED, "MAC Timestamp", nullptr};
constexpr FieldKey kFlagsKey{"radiotap.flags", ZV_FIELD_UNSIGNED, "Flags", nullptr};
// This key holds the rate divided by 2 with the half dropped. A raw 11 gives the key 5, while the
// node reads 5.5 Mb/s.
constexpr FieldKey kRateKey{"radiotap.datarate", ZV_FIELD_UNSIGNED, "Data Rate (Mb/s, halves cut)", nullptr};
constexpr FieldKey kFrequencyKey{"radiotap.channel.freq", ZV_FIELD_UNSIGNED, "Channel Frequency (MHz)", nullptr};
constexpr FieldKey kChannelFlagsKey{"radiotap.channel.flags", ZV_FIELD_UNSIGNED, "Channel Flags", nullptr};
// Signal and noise are text keys because AddDbm keys them by the signed text it formats, such as
// "-40".
constexpr FieldKey kSignalKey{"radiotap.dbm_antsignal", ZV_FIELD_TEXT, "Antenna Signal (dBm)", nullptr};
constexpr FieldKey kNoiseKey{"radiotap.dbm_antnoise", ZV_FIELD_TEXT, "Antenna Noise (dBm)", nullptr};
constexpr FieldKey kAntennaKey{"radiotap.antenna", ZV_FIELD_UNSIGNED, "Antenna Index", nullptr};

namespace {

// The first present bitmap sits at byte 4 of the header, and each further one sits 4 bytes later.
// The fields begin after the last bitmap.
constexpr DWORD kFirstPresentWord = 4;
constexpr DWORD kMoreBitmaps = 1u << 31;
constexpr DWORD kRadiotapNamespaceNext = 1u << 29;
constexpr DWORD kVendorNamespaceNext = 1u << 30;
// WalkRadiotap clears these three bits before WalkBitmap sees a bitmap, so they are never taken as
// fields.
constexpr DWORD kNamespaceBits = kMoreBitmaps | kRadiotapNamespaceNext | kVendorNamespaceNext;

// align is the boundary the field's offset is rounded up to, and size is its length in bytes.
struct FieldLayout {
  BYTE align;
  BYTE size;  // 0: not a field this walk knows
  const char* name;
};

// Bits 0 to 27 of the radiotap namespace; bit 28 (TLVs) and above are not walked.
constexpr FieldLayout kFields[] = {
    {8, 8, "TSFT"},
    {1, 1, "Flags"},
    {1, 1, "Rate"},
    {2, 4, "Channel"},
    {1, 2, "FHSS"},
    {1, 1, "Antenna Signal"},
    {1, 1, "Antenna Noise"},
    {2, 2, "Lock Quality"},
    {2, 2, "TX Attenuation"},
    {2, 2, "dB TX Attenuation"},
    {1, 1, "dBm TX Power"},
    {1, 1, "Antenna"},
    {1, 1, "dB Antenna Signal"},
    {1, 1, "dB Antenna Noise"},
    {2, 2, "RX Flags"},
    {2, 2, "TX Flags"},
    {1, 1, "RTS Retries"},
    {1, 1, "Data Retries"},
    {4, 8, "XChannel"},
    {1, 3, "MCS"},
    {4, 8, "A-MPDU Status"},
    {2, 12, "VHT"},
    {8, 12, "Timestamp"},
    {2, 12, "HE"},
    {2, 12, "HE-MU"},
    {2, 6, "HE-MU-other-user"},
    {1, 1, "0-length-PSDU"},
    {2, 4, "L-SIG"},
};
// There are 28 entries, so bits 0 to 27 index kFields. A set bit at 28 or above ends the walk,
// because its size is unknown.
constexpr DWORD kKnownBits = sizeof kFields / sizeof kFields[0];

// Reads little-endian: the bytes 0x85, 0x09 give 0x0985, which is 2437.
WORD U16Le(const FrameView& bytes, DWORD at) { return static_cast<WORD>(bytes.U8(at) | bytes.U8(at + 1) << 8); }

uint64_t U64Le(const FrameView& bytes, DWORD at) {
  // The low 32-bit word comes first, then the high one shifted up.
  return uint64_t{bytes.U32LittleEndian(at)} | uint64_t{bytes.U32LittleEndian(at + 4)} << 32;
}

// Records the values the summary shows.
void Remember(DWORD bit, const FrameView& header, DWORD at, RadiotapSummary& found) {
  // Only bits 1, 2, 3 and 5 reach the summary. Other fields show in the tree alone.
  switch (bit) {
    case 1: found.hasFlags = true, found.flags = header.U8(at); break;
    case 2: found.hasRate = true, found.rate = header.U8(at); break;
    case 3:
      found.hasChannel = true;
      found.frequency = U16Le(header, at);
      found.channelFlags = U16Le(header, at + 2);
      break;
    // Read as two's complement, so 0xD8 becomes -40.
    case 5: found.hasSignal = true, found.signal = static_cast<signed char>(header.U8(at)); break;
    default: break;
  }
}

// A node with a signed dBm value keyed by its text.
void AddDbm(FieldNode* top, FieldTree& tree, DWORD at, const char* name, BYTE raw, const FieldKey& key) {
  // Eight bytes hold the longest value, "-128", with its terminator.
  FixedText<8> value;
  FormatText(value.text, sizeof value.text, "%d", static_cast<signed char>(raw));
  // The text shown and the key's value are the same string.
  SetTextKey(tree.Add(top, Bytes(at, 1), name, "%s = %s dBm", name, value.c_str()), key, value.c_str());
}

void DescribeField(DWORD bit, const FieldLayout& layout, const FrameView& header, DWORD at, FieldNode* top,
                   FieldTree& tree) {
  switch (bit) {
    case 0: {
      uint64_t time = U64Le(header, at);
      SetKey(tree.Add(top, Bytes(at, 8), layout.name, "MAC Timestamp = %llu microseconds",
                      static_cast<unsigned long long>(time)),
             kMacTimeKey, time);
      return;
    }
    case 1:
      // Bit 0x10 of the flags byte says the frame ends with its FCS. The node notes that.
      SetKey(tree.Add(top, Bytes(at, 1), layout.name, "Flags = 0x%02X%s", header.U8(at),
                      (header.U8(at) & 0x10) != 0 ? " (the frame ends with its FCS)" : ""),
             kFlagsKey, header.U8(at));
      return;
    case 2: {
      BYTE rate = header.U8(at);
      // The rate is in 500 kb/s units. A raw 11 gives 11/2 = 5, and the odd remainder prints ".5",
      // so 5.5 Mb/s. A raw 108 gives 54.0 Mb/s.
      SetKey(tree.Add(top, Bytes(at, 1), layout.name, "Data Rate = %u.%u Mb/s", rate / 2u, rate % 2 ? 5u : 0u),
             kRateKey, rate / 2u);
      return;
    }
    case 3: {
      WORD frequency = U16Le(header, at);
      WORD flags = U16Le(header, at + 2);
      // The 4-byte channel field becomes two nodes: the frequency over bytes 0 and 1, and the
      // flags over bytes 2 and 3.
      SetKey(tree.Add(top, Bytes(at, 2), "Channel Frequency", "Channel Frequency = %u MHz", frequency), kFrequencyKey,
             frequency);
      // Each set band or modulation bit appends its name. For example, flags 0x00A0 read "0x00A0,
      // 2 GHz, CCK".
      SetKey(tree.Add(top, Bytes(at + 2, 2), "Channel Flags", "Channel Flags = 0x%04X%s%s%s%s", flags,
                      flags & 0x0080 ? ", 2 GHz" : "", flags & 0x0100 ? ", 5 GHz" : "", flags & 0x0020 ? ", CCK" : "",
                      flags & 0x0040 ? ", OFDM" : ""),
             kChannelFlagsKey, flags);
      return;
    }
    case 5: AddDbm(top, tree, at, "Antenna Signal", header.U8(at), kSignalKey); return;
    case 6: AddDbm(top, tree, at, "Antenna Noise", header.U8(at), kNoiseKey); return;
    case 11:
      SetKey(tree.Add(top, Bytes(at, 1), layout.name, "Antenna = %u", header.U8(at)), kAntennaKey, header.U8(at));
      return;
    // Other known fields get a node over their bytes with no value decoded.
    default: tree.Add(top, Bytes(at, layout.size), layout.name, "%s = %u bytes", layout.name, layout.size); return;
  }
}

// Reads the chained present bitmaps; returns how many there are (stoppedEarly when the
// chain runs past the header).
DWORD CountPresentWords(const FrameView& header, RadiotapWalk& walk) {
  DWORD words = 0;
  // A bitmap word counts only if its 4 bytes lie within the header. A header cut inside a bitmap
  // returns the words already counted and sets stoppedEarly. The chain ends at the first word with
  // bit 31 clear, so 0x8000000E followed by 0x00000001 counts 2.
  for (DWORD at = kFirstPresentWord;; at += 4) {
    if (!header.Has(at + 4)) {
      walk.stoppedEarly = true;
      return words;
    }
    ++words;
    if ((header.U32LittleEndian(at) & kMoreBitmaps) == 0) return words;
  }
}

enum class Step { Continue, Stop };

// One bitmap's fields in the radiotap namespace; `offset` moves past each field.
// `continued` is set for a bitmap that continues the namespace past bit 31 (no field
// there is known).
Step WalkBitmap(DWORD bitmap, bool continued, const FrameView& header, DWORD& offset, RadiotapWalk& walk,
                FieldNode* top, FieldTree* tree) {
  // Bits 29 to 31 arrive cleared, so only bits 0 to 28 can be set here.
  for (DWORD bit = 0; bit < 29; ++bit) {
    if ((bitmap & (1u << bit)) == 0) continue;
    // A field of unknown size, or one in a continued bitmap, ends the walk. Without its size, no
    // later field's offset can be placed.
    if (continued || bit >= kKnownBits) {
      if (tree != nullptr) {
        tree->Add(top, Bytes(offset, 0), "Unknown Field", "Field %u not decoded: the walk ends", bit);
      }
      return Step::Stop;
    }
    const FieldLayout& layout = kFields[bit];
    // Rounds up to the alignment, counted from the header's first byte. Offset 9 with align 2
    // gives 10, and offset 12 with align 8 gives 16.
    DWORD at = (offset + layout.align - 1) / layout.align * layout.align;
    // A field running past the header stops the walk, leaving the summary with what came before
    // it.
    if (!header.Has(at + layout.size)) {
      walk.stoppedEarly = true;
      return Step::Stop;
    }
    // This runs with or without a tree, so the analysis gets the summary values when no tree is
    // built.
    Remember(bit, header, at, walk.found);
    if (tree != nullptr) DescribeField(bit, layout, header, at, top, *tree);
    offset = at + layout.size;
  }
  return Step::Continue;
}

}  // namespace

RadiotapWalk WalkRadiotap(const FrameView& header, FieldNode* top, FieldTree* tree) {
  RadiotapWalk walk{};
  walk.presentWords = CountPresentWords(header, walk);
  // Fields begin after the last bitmap: with 2 bitmaps, at 4 + 8 = 12.
  DWORD offset = kFirstPresentWord + 4 * walk.presentWords;
  bool continued = false;
  for (DWORD word = 0; word < walk.presentWords; ++word) {
    DWORD bitmap = header.U32LittleEndian(kFirstPresentWord + 4 * word);
    // Any Stop ends the whole walk, since every later offset depends on the fields before it.
    if (WalkBitmap(bitmap & ~kNamespaceBits, continued, header, offset, walk, top, tree) == Step::Stop) break;
    // The radiotap fields of this bitmap are walked first. The vendor namespace that follows is
    // only marked.
    if ((bitmap & kVendorNamespaceNext) != 0) {
      if (tree != nullptr) tree->Add(top, Bytes(offset, 0), "Vendor Namespace", "Vendor namespace: not decoded");
      break;
    }
    // Without bit 29, a following bitmap continues this namespace at bit 32 and up, where no field
    // is known.
    continued = (bitmap & kRadiotapNamespaceNext) == 0;
  }
  return walk;
}

FixedText<96> RadiotapSummaryText(const RadiotapSummary& found) {
  FixedText<96> text;
  FixedText<24> rate, channel, signal;
  // Each value is formatted only when the walk found it. Rate 108, 2437 MHz and -40 dBm give "
  // 54.0 Mb/s 2437 MHz -40 dBm".
  if (found.hasRate) FormatText(rate.text, sizeof rate.text, " %u.%u Mb/s", found.rate / 2u, found.rate % 2 ? 5u : 0u);
  if (found.hasChannel) FormatText(channel.text, sizeof channel.text, " %u MHz", found.frequency);
  if (found.hasSignal) FormatText(signal.text, sizeof signal.text, " %d dBm", found.signal);
  FormatText(text.text, sizeof text.text, "%s%s%s", rate.c_str(), channel.c_str(), signal.c_str());
  return text;
}

}  // namespace zv::wlandecode
