// NTP (RFC 5905, version 4; versions 1 to 3 share the header, RFC 1305): "NTP", the
// 48-byte header of UDP port 123 and the key identifier and digest that may follow it.
// The control (mode 6) and private (mode 7) messages show their first byte and their
// length only. The library's one protocol; its load entry is at the end.
#include <ctime>

#include "sdk/decoder.h"

namespace zv::ntpdecode {

using namespace zv::decoder;

namespace {

Protocol gNtp{"NTP", "Network Time Protocol(NTP)", "NTP"};

// Port 123 is requested from UDP in BindNtp, so NTP datagrams reach this decoder only through that
// binding.
constexpr WORD kNtpPort = 123;
constexpr DWORD kHeaderLength = 48;
// Mode 6 and mode 7 messages skip the 48-byte header layout; mode 7 is tested as a literal
// wherever this constant is used.
constexpr BYTE kControlMode = 6;
// Seconds from the NTP era's start (1900-01-01) to the Unix epoch (1970-01-01).
constexpr uint64_t kEraToUnix = 2208988800u;

constexpr FieldKey kNtpKey{"ntp", ZV_FIELD_PROTOCOL, "Network Time Protocol", nullptr};
constexpr FieldKey kLeapKey{"ntp.flags.li", ZV_FIELD_UNSIGNED, "Leap Indicator", nullptr};
constexpr FieldKey kVersionKey{"ntp.flags.vn", ZV_FIELD_UNSIGNED, "Version", nullptr};
constexpr FieldKey kModeKey{"ntp.flags.mode", ZV_FIELD_UNSIGNED, "Mode", nullptr};
constexpr FieldKey kStratumKey{"ntp.stratum", ZV_FIELD_UNSIGNED, "Stratum", nullptr};
constexpr FieldKey kPollKey{"ntp.ppoll", ZV_FIELD_UNSIGNED, "Poll (log2 seconds, as the byte holds it)", nullptr};
constexpr FieldKey kRootDelayKey{"ntp.rootdelay", ZV_FIELD_UNSIGNED, "Root Delay (16.16 seconds)", nullptr};
constexpr FieldKey kRootDispersionKey{"ntp.rootdispersion", ZV_FIELD_UNSIGNED, "Root Dispersion (16.16 seconds)",
                                      nullptr};
constexpr FieldKey kReferenceKey{"ntp.refid", ZV_FIELD_BYTES, "Reference ID", nullptr};
constexpr const FieldKey* kNtpKeys[] = {&kNtpKey,       &kLeapKey,           &kVersionKey,   &kModeKey,
                                        &kStratumKey,   &kPollKey,           &kRootDelayKey, &kRootDispersionKey,
                                        &kReferenceKey, nullptr};

// Analysis keeps a view of the message and its first byte so the summary and field-tree queries
// can re-read fields later.
struct NtpContext {
  LayerContext layer;
  FrameView message;  // the whole message, within the frame being analysed
  BYTE first;         // leap indicator, version and mode
};

// mode & 7 keeps the index within the eight entries, so any byte is accepted.
const char* ModeName(BYTE mode) {
  static const char* const kModes[8] = {"reserved",  "symmetric active", "symmetric passive",     "client",
                                        "server",    "broadcast",        "NTP control message", "private use"};
  return kModes[mode & 7];
}

// The leap indicator is the first byte's top two bits; & 3 keeps any argument within the table.
const char* LeapName(BYTE leap) {
  static const char* const kLeaps[4] = {"no warning", "last minute of the day has 61 seconds",
                                        "last minute of the day has 59 seconds", "unknown (clock unsynchronized)"};
  return kLeaps[leap & 3];
}

// Strata 2 to 15 are secondary, 16 is unsynchronized and 17 to 255 fall through to reserved.
const char* StratumName(BYTE stratum) {
  if (stratum == 0) return "unspecified or invalid";
  if (stratum == 1) return "primary reference";
  if (stratum <= 15) return "secondary reference";
  return stratum == 16 ? "unsynchronized" : "reserved";
}

// The first byte packs leap (bits 7-6), version (bits 5-3) and mode (bits 2-0); for example 0x23
// gives leap 0, version (0x23 >> 3) & 7 = 4 and mode 3, a client.
BYTE Mode(const NtpContext& ntp) { return ntp.first & 7; }
BYTE Version(const NtpContext& ntp) { return (ntp.first >> 3) & 7; }
// False for control and private messages, which are shown as a single block of bytes.
bool HasHeader(const NtpContext& ntp) { return Mode(ntp) != kControlMode && Mode(ntp) != 7; }

// Without a loaded UDP decoder, NTP still registers but gets no port binding; the result of the
// bind query is not checked and the bind step always reports 0.
int BindNtp() {
  PROTOCOL_HANDLE udp = FindProtocol("UDP");
  if (udp == nullptr) return 0;
  ZV_BIND_PORT_REQUEST request{kNtpPort, 0, "NTP"};
  DWORD used = 0;
  udp->QueryHandler(nullptr, PA_QUERY_BIND_PORT, &request, sizeof request, nullptr, 0, &used);
  return 0;
}

// A control or private message needs only its first byte, but any other mode needs the full
// 48-byte header, so the describe functions can read offsets up to 47 without further checks.
int AnalyzeNtp(const LayerInput& input) {
  const FrameView& message = input.bytes;
  if (!message.Has(1)) return PS_INVALID_PACKET;
  BYTE mode = message.U8(0) & 7;
  bool fullHeader = mode != kControlMode && mode != 7;
  if (fullHeader && !message.Has(kHeaderLength)) return PS_INVALID_PACKET;
  auto* ntp = NewContext<NtpContext>();
  if (ntp == nullptr) return PS_INSUFFICIENT_MEMORY;
  ntp->message = message;
  ntp->first = message.U8(0);
  // The layer takes the whole message and names no child, so nothing is decoded after NTP.
  return AcceptLayer(gNtp, ntp, input, message.Length(), nullptr);
}

void SummarizeNtp(const NtpContext& ntp, SummaryTexts& texts) {
  texts.Summary("NTP: Version %u, %s", static_cast<DWORD>(Version(ntp)), ModeName(Mode(ntp)));
  texts.Protocol("NTP");
}

// "0xSSSSSSSS.FFFFFFFF (2023-11-14 22:13:20.500000000 UTC)": a 64-bit timestamp of era 0
// (RFC 5905 section 6); 0 means "not set".
FixedText<96> TimestampText(const FrameView& header, DWORD at) {
  FixedText<96> text;
  DWORD seconds = header.U32(at);
  DWORD fraction = header.U32(at + 4);
  if (seconds == 0 && fraction == 0) {
    FormatText(text.text, sizeof text.text, "0x00000000.00000000 (not set)");
    return text;
  }
  // Subtracting the era offset in 64 bits turns NTP seconds into Unix seconds; gmtime_r then
  // splits them into UTC calendar fields.
  time_t unix = static_cast<time_t>(static_cast<int64_t>(seconds) - static_cast<int64_t>(kEraToUnix));
  struct tm utc {};
  gmtime_r(&unix, &utc);
  // Scales the 32-bit fraction to nanoseconds; for example 0x80000000 gives (2^31 * 10^9) >> 32 =
  // 500000000.
  DWORD nanoseconds = static_cast<DWORD>((uint64_t{fraction} * 1000000000u) >> 32);
  FormatText(text.text, sizeof text.text, "0x%08X.%08X (%04d-%02d-%02d %02d:%02d:%02d.%09u UTC)", seconds, fraction,
             utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, nanoseconds);
  return text;
}

// A 16.16 fixed-point number of seconds (root delay and dispersion), in microseconds.
FixedText<32> ShortFormatText(DWORD value) {
  FixedText<32> text;
  DWORD micros = static_cast<DWORD>((uint64_t{value & 0xFFFF} * 1000000u) >> 16);
  FormatText(text.text, sizeof text.text, "%u.%06u seconds", value >> 16, micros);
  return text;
}

// Four characters (a kiss code or a clock source), zeros allowed after them.
bool IsReferenceCode(const FrameView& code) {
  DWORD characters = code.BeforeZero().Length();
  for (DWORD i = 0; i < 4; ++i) {
    BYTE c = code.U8(i);
    if (i < characters ? (c < 0x20 || c > 0x7E) : c != 0) return false;
  }
  return characters != 0;
}

// The reference identifier: four characters for stratum 0 and 1, an IPv4 address for
// IPv4 servers of higher strata (an IPv6 server's is a hash, shown the same way); other
// values in hex.
void DescribeReference(const FrameView& header, FieldTree& tree, FieldNode* top) {
  BYTE stratum = header.U8(1);
  if (stratum <= 1 && !IsReferenceCode(header.Slice(12, 4))) {
    SetKey(tree.Add(top, Bytes(12, 4), "Reference ID", "Reference ID = 0x%08X", header.U32(12)), kReferenceKey);
  } else if (stratum <= 1) {
    FixedText<16> code;
    CopyFrameText(code.text, sizeof code.text, header.Slice(12, 4).BeforeZero());
    SetKey(tree.Add(top, Bytes(12, 4), "Reference ID", "Reference ID = %s", code.c_str()), kReferenceKey);
  } else {
    SetKey(tree.Add(top, Bytes(12, 4), "Reference ID", "Reference ID = %s", IpAddressText(header.U32(12)).c_str()),
           kReferenceKey);
  }
}

void DescribeHeader(const NtpContext& ntp, FieldTree& tree, FieldNode* top) {
  const FrameView& header = ntp.message;
  BYTE stratum = header.U8(1);
  // Poll and precision are signed powers of two, so 0xFA reads as -6, that is 2^-6 seconds; the
  // poll key still stores the raw byte.
  auto poll = static_cast<signed char>(header.U8(2));
  auto precision = static_cast<signed char>(header.U8(3));
  SetKey(tree.Add(top, Bytes(1, 1), "Stratum", "Stratum = %u(%s)", stratum, StratumName(stratum)), kStratumKey,
         stratum);
  SetKey(tree.Add(top, Bytes(2, 1), "Poll", "Poll = %d(log2 seconds)", poll), kPollKey, header.U8(2));
  tree.Add(top, Bytes(3, 1), "Precision", "Precision = %d(log2 seconds)", precision);
  SetKey(tree.Add(top, Bytes(4, 4), "Root Delay", "Root Delay = %s", ShortFormatText(header.U32(4)).c_str()),
         kRootDelayKey, header.U32(4));
  SetKey(tree.Add(top, Bytes(8, 4), "Root Dispersion", "Root Dispersion = %s", ShortFormatText(header.U32(8)).c_str()),
         kRootDispersionKey, header.U32(8));
  DescribeReference(header, tree, top);
  static const char* const kTimestamps[4] = {"Reference Timestamp", "Origin Timestamp", "Receive Timestamp",
                                             "Transmit Timestamp"};
  // The four 8-byte timestamps lie at offsets 16, 24, 32 and 40, ending at the 48-byte header
  // boundary.
  for (DWORD i = 0; i < 4; ++i) {
    DWORD at = 16 + 8 * i;
    tree.Add(top, Bytes(at, 8), kTimestamps[i], "%s = %s", kTimestamps[i], TimestampText(header, at).c_str());
  }
}

// What follows the header: a key identifier and an MD5 (16 bytes) or SHA-1 (20 bytes)
// digest (RFC 5905 section 7.3); anything else is shown by its length.
void DescribeTrailer(const NtpContext& ntp, FieldTree& tree, FieldNode* top) {
  DWORD rest = ntp.layer.length - kHeaderLength;
  if (rest == 0) return;
  // 20 bytes are a 4-byte key ID plus a 16-byte MD5 digest, and 24 bytes are the key ID plus a
  // 20-byte SHA-1 digest.
  if (rest == 20 || rest == 24) {
    tree.Add(top, Bytes(kHeaderLength, 4), "Key ID", "Key ID = %u", ntp.message.U32(kHeaderLength));
    tree.Add(top, Bytes(kHeaderLength + 4, rest - 4), "Message Digest", "Message Digest: %u bytes", rest - 4);
    return;
  }
  tree.Add(top, Bytes(kHeaderLength, rest), "Extension Fields", "Extension Fields: %u bytes", rest);
}

void DescribeNtp(const NtpContext& ntp, FieldTree& tree) {
  BYTE first = ntp.first;
  BYTE mode = Mode(ntp);
  FieldNode* top = tree.Top(tree.Header(), "NTP: Version %u, %s", static_cast<DWORD>(Version(ntp)), ModeName(mode));
  SetKey(top, kNtpKey);
  FieldNode* flags = tree.Add(top, Bytes(0, 1), "Flags", "Flags = 0x%02X", first);
  SetKey(tree.Add(flags, Bits(0, 6, 2), "Leap Indicator", "Leap Indicator = %u(%s)", first >> 6, LeapName(first >> 6)),
         kLeapKey, first >> 6);
  SetKey(tree.Add(flags, Bits(0, 3, 3), "Version", "Version = %u", static_cast<DWORD>(Version(ntp))), kVersionKey,
         Version(ntp));
  SetKey(tree.Add(flags, Bits(0, 0, 3), "Mode", "Mode = %u(%s)", static_cast<DWORD>(mode), ModeName(mode)), kModeKey,
         mode);
  // Control and private messages show everything after the first byte as one block and skip the
  // header and trailer.
  if (!HasHeader(ntp)) {
    tree.Add(top, Bytes(1, ntp.layer.length - 1), "Message", "Message: %u bytes", ntp.layer.length - 1);
    return;
  }
  DescribeHeader(ntp, tree, top);
  DescribeTrailer(ntp, tree, top);
}

int AnswerNtp(const Query& query) {
  switch (query.code) {
    case PA_QUERY_SUMMARY: return AnswerSummary(query, gNtp, SummarizeNtp);
    case PA_QUERY_FIELD_TREE: return AnswerFieldTree(query, gNtp, DescribeNtp);
    case PA_QUERY_FIELD_KEYS: return AnswerFieldKeys(query, kNtpKeys);
    // Queries other than these three are refused rather than forwarded, and NTP reports no child
    // protocols.
    default: return PS_UNSUPPORTED_QUERY;
  }
}

}  // namespace

}  // namespace zv::ntpdecode

// The library's load status is the status of registering NTP.
ZV_DECODER_EXPORT int PsProtocolAnalystLoad(PROTOCOL_ANALYST_HOST* host) {
  using namespace zv::ntpdecode;
  zv::decoder::AttachHost(host);
  return Register(gNtp, {BindNtp, AnalyzeEntry<AnalyzeNtp>, FreeContextEntry<NtpContext>, QueryEntry<AnswerNtp>});
}
