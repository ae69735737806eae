// IGMP: "IGMP", group management messages, always the last layer. Version 0 (RFC 988):
// create, join, leave and confirm group requests and replies; version 1 (RFC 1112
// appendix I): host membership query and report.
#include "decoders/tcpipdecode/tcpipdecode.h"

namespace zv::tcpipdecode {

using namespace zv::decoder;

Protocol gIgmp{"IGMP", "Internet Group Management Protocol(IGMP)", "IGMP"};

namespace {

constexpr DWORD kCopiedBytes = 20;
constexpr DWORD kVersion0Length = 20;
constexpr DWORD kVersion1Length = 8;

struct IgmpContext {
  LayerContext layer;
  BYTE message[20];  // the first bytes of the message
  DWORD copied;      // how many of them the message had
  ChecksumCheck checksum;
};

int BindIgmp() { return 0; }

BYTE Version(const IgmpContext& igmp) { return igmp.message[0] >> 4; }
BYTE Type(const IgmpContext& igmp) { return igmp.message[0] & 0x0F; }

int AnalyzeIgmp(const LayerInput& input) {
  const FrameView& frame = input.bytes;
  if (!frame.Has(4)) return PS_INVALID_PACKET;
  BYTE version = frame.U8(0) >> 4;
  if ((version == 0 && !frame.Has(kVersion0Length)) || (version == 1 && !frame.Has(kVersion1Length))) {
    return PS_INVALID_PACKET;
  }
  auto* igmp = NewContext<IgmpContext>();
  if (igmp == nullptr) return PS_INSUFFICIENT_MEMORY;
  igmp->copied = frame.Length() < kCopiedBytes ? frame.Length() : kCopiedBytes;
  frame.Copy(0, igmp->message, igmp->copied);
  igmp->checksum = CheckMessageChecksum(input, 2);
  return AcceptLayer(gIgmp, igmp, input, 0, nullptr);
}

const char* IgmpTypeName(BYTE version, BYTE type) {
  static const char* const kVersion0Types[8] = {
      "Create Group Request", "Create Group Reply",   "Join Group Request",    "Join Group Reply",
      "Leave Group Request",  "Leave Group Reply",    "Confirm Group Request", "Confirm Group Reply"};
  if (version == 0 && type >= 1 && type <= 8) return kVersion0Types[type - 1];
  if (version == 1 && type == 1) return "Host Membership Query";
  if (version == 1 && type == 2) return "Host Membership Report";
  return "Unknown";
}

// Empty when the code has no meaning of its own.
const char* IgmpCodeText(BYTE version, BYTE type, BYTE code) {
  if (version == 1) return "Ignored";
  if (version != 0) return "";
  if (type == 1) return code == 0 ? "public" : code == 1 ? "private" : "";
  if (type == 2 || type == 4 || type == 6 || type == 8) {
    static const char* const kReplyCodes[5] = {"request granted", "request denied, no resources",
                                               "request denied, invalid code",
                                               "request denied, invalid group address",
                                               "request denied, invalid access key"};
    return code < 5 ? kReplyCodes[code] : "request pending, retry in this many seconds";
  }
  return "";
}

void SummarizeIgmp(const IgmpContext& igmp, SummaryTexts& texts) {
  texts.Summary("IGMP: %s", IgmpTypeName(Version(igmp), Type(igmp)));
  texts.Protocol("IGMP");
}

void DescribeIgmp(const IgmpContext& igmp, FieldTree& tree) {
  FrameView message(igmp.message, igmp.copied);
  BYTE version = Version(igmp);
  BYTE type = Type(igmp);
  BYTE code = message.U8(1);
  FieldNode* top = tree.Top(Bytes(0, igmp.copied), "IGMP: %s", IgmpTypeName(version, type));
  tree.Add(top, Bits(0, 4, 4), "Version", "Version = %u", version);
  tree.Add(top, Bytes(0, 1), "Type", "Type = %u(%s)", type, IgmpTypeName(version, type));
  const char* codeText = IgmpCodeText(version, type, code);
  if (codeText[0] != '\0') {
    tree.Add(top, Bytes(1, 1), "Code", "Code = %u(%s)", code, codeText);
  } else {
    tree.Add(top, Bytes(1, 1), "Code", "Code = %u", code);
  }
  WORD checksum = message.U16(2);
  FieldNode* checksumNode = tree.Add(top, Bytes(2, 2), "CheckSum", "CheckSum = 0x%04x(%u)", checksum, checksum);
  DescribeChecksum(tree, checksumNode, Bytes(2, 2), igmp.checksum);
  if (version == 1) {
    tree.Add(top, Bytes(4, 4), "Group Address", "Group Address = %s", IpAddressText(message.U32(4)).c_str());
  } else if (version == 0) {
    DWORD identifier = message.U32LittleEndian(4);
    tree.Add(top, Bytes(4, 4), "Identifier", "Identifier = 0x%x(%u)", identifier, identifier);
    tree.Add(top, Bytes(8, 4), "Group Address", "Group Address = %s", IpAddressText(message.U32(8)).c_str());
    tree.Add(top, Bytes(12, 8), "Access Key", "Access Key = 0x%08x%08x", message.U32LittleEndian(16),
             message.U32LittleEndian(12));
  }
}

int AnswerIgmp(const Query& query) {
  switch (query.code) {
    case PA_QUERY_SUMMARY: return AnswerSummary(query, gIgmp, SummarizeIgmp);
    case PA_QUERY_FIELD_TREE: return AnswerFieldTree(query, gIgmp, DescribeIgmp);
    default: return PS_UNSUPPORTED_QUERY;
  }
}

}  // namespace

int RegisterIgmp() {
  return Register(gIgmp, {BindIgmp, AnalyzeEntry<AnalyzeIgmp>, FreeContextEntry<IgmpContext>, QueryEntry<AnswerIgmp>});
}

}  // namespace zv::tcpipdecode
