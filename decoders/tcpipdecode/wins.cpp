// "WINS": the NetBIOS name service, bound to port 137 on TCP and UDP.
#include "decoders/tcpipdecode/netbios_name.h"
#include "decoders/tcpipdecode/wins.h"

namespace zv::tcpipdecode {

using namespace zv::decoder;

Protocol gWins{"WINS", "Windows Internet Name Service (WINS)", "WINS"};

namespace {

constexpr DWORD kHeaderLength = 12;
constexpr WORD kNameServicePort = 137;

struct WinsContext {
  LayerContext layer;
  FrameView message;  // the whole message, within the frame being analysed
};

// Binds port 137 of TCP, then of UDP, to this protocol; 1 when TCP is absent.
int BindWins() {
  ZV_BIND_PORT_REQUEST request{kNameServicePort, 0, gWins.name};
  for (const char* transport : {"TCP", "UDP"}) {
    PROTOCOL_HANDLE protocol = FindProtocol(transport);
    if (protocol == nullptr) return 1;
    DWORD used = 0;
    int status = protocol->QueryHandler(nullptr, PA_QUERY_BIND_PORT, &request, sizeof request, nullptr, 0, &used);
    if (status != PS_SUCCESS) return status;
  }
  return 0;
}

int AnalyzeWins(const LayerInput& input) {
  if (!input.bytes.Has(kHeaderLength)) return PS_INVALID_PACKET;
  auto* wins = NewContext<WinsContext>();
  if (wins == nullptr) return PS_INSUFFICIENT_MEMORY;
  wins->message = input.bytes;
  return AcceptLayer(gWins, wins, input, input.bytes.Length(), nullptr);
}

const char* OpcodeName(WORD flags) {
  switch ((flags >> 11) & 0x0F) {
    case 0: return "QUERY";
    case 5: return "REGISTRATION";
    case 6: return "RELEASE";
    case 7: return "WACK";
    case 8: return "REFRESH";
    default: return "Unknown";
  }
}

const char* ResponseCodeText(WORD flags, bool shortForm) {
  static const char* const kLong[8] = {
      "Success",
      "Format Error.  Request was invalidly formatted.",
      "Server failure.  Problem with NBNS, cannot process name.",
      "Name Error.  The name requested does not exist.",
      ("Unsupported request error. Allowable only for challenging NBNS when gets an Update type registration "
       "request."),
      "Refused error.  For policy reasons server will not register this name from this host.",
      "Active error.  Name is owned by another node.",
      "Name in conflict error.  A UNIQUE name is owned by more than one node.",
  };
  static const char* const kShort[8] = {"Success",         "Format Error",  "Server failure",
                                        "Name Error",      "Unsupported request error",
                                        "Refused error",   "Active error",  "Name in conflict error"};
  WORD code = flags & 0x0F;
  if ((code & 0x08) != 0) return "Unknown error";
  return shortForm ? kShort[code] : kLong[code];
}

bool IsResponse(WORD flags) { return (flags & 0x8000) != 0; }

void SummarizeWins(const WinsContext& wins, SummaryTexts& texts) {
  const FrameView& message = wins.message;
  WORD flags = message.U16(2);
  bool named = message.U16(4) != 0 || message.U16(6) != 0;
  auto name = ReadNetbiosName(message, kHeaderLength);
  texts.Summary("WINS: %sID = %u OP = %s%s%s", IsResponse(flags) ? "RESP. " : "REQ. ", message.U16(0),
                OpcodeName(flags), named ? " Name = " : "", named ? name.text.c_str() : "");
  texts.Protocol("WINS");
}

// A flag of the 16-bit flags field; bit positions count from its most significant bit.
struct FlagField {
  const char* name;
  DWORD firstBit;  // for the picture: bit numbers of the value, 0 the least significant
  DWORD lastBit;
  const char* set;
  const char* clear;
};

const FlagField kSimpleFlags[] = {
    {"AA", 10, 10, "Authoritative Answer", "Non-authoritative Answer"},
    {"TC", 9, 9, "Datagram truncated", "Datagram not truncated"},
    {"RD", 8, 8, "Recursion desired", "Recursion not desired"},
    {"RA", 7, 7, "Recursion available", "Recursion not available"},
    {"Reserved", 5, 6, "Reserved", "Reserved"},
    {"Broadcast", 4, 4, "Broadcast packet", "Not a broadcast packet"},
};

// The field's extent in network bit order: bit 15 of the value is the first bit of the field.
FieldExtent FlagExtent(DWORD firstBit, DWORD lastBit) {
  return FieldExtent{2 * 8 + (15 - lastBit), lastBit - firstBit + 1};
}

void DescribeFlags(FieldTree& tree, FieldNode* top, WORD flags) {
  FieldNode* node = tree.Add(top, Bytes(2, 2), "Flags", "Flags = 0x%04X; %s%s%s", flags,
                             IsResponse(flags) ? "RESP.;" : "REQ.;", OpcodeName(flags), ResponseCodeText(flags, true));
  tree.Add(node, FlagExtent(15, 15), "RESPONSE flag", "Flags: %s = %s", BitString(flags, 15, 15, 16).c_str(),
           IsResponse(flags) ? "Response" : "Request");
  tree.Add(node, FlagExtent(11, 14), "OPCODE", "Flags: %s = %s", BitString(flags, 11, 14, 16).c_str(),
           OpcodeName(flags));
  for (const FlagField& flag : kSimpleFlags) {
    bool set = ((flags >> flag.firstBit) & 1) != 0;
    tree.Add(node, FlagExtent(flag.firstBit, flag.lastBit), flag.name, "Flags: %s = %s",
             BitString(flags, flag.firstBit, flag.lastBit, 16).c_str(), set ? flag.set : flag.clear);
  }
  tree.Add(node, FlagExtent(0, 3), "RCODE", "Flags: %s = %s", BitString(flags, 0, 3, 16).c_str(),
           ResponseCodeText(flags, false));
}

void DescribeCounts(FieldTree& tree, FieldNode* top, const FrameView& message) {
  const char* const names[4] = {"Question count", "Answer count", "Name service count", "Additional record count"};
  const char* const formats[4] = {"Question count = %u(0x%X) ", "Answer count = %u(0x%X) ",
                                  "Name service count = %u(0x%X) ", "Additional record count = %u(0x%X) "};
  for (DWORD i = 0; i < 4; ++i) {
    WORD count = message.U16(4 + 2 * i);
    tree.Add(top, Bytes(4 + 2 * i, 2), names[i], formats[i], count, count);
  }
}

void DescribeWins(const WinsContext& wins, FieldTree& tree) {
  const FrameView& message = wins.message;
  FieldNode* top = tree.Top(Bytes(0, message.Length()), "----- Windows Internet Name Service (WINS) -----");
  WORD id = message.U16(0);
  tree.Add(top, Bytes(0, 2), "Transaction ID", "Transaction ID = %u(0x%04X)", id, id);
  DescribeFlags(tree, top, message.U16(2));
  DescribeCounts(tree, top, message);
  DescribeWinsSections(message, tree, top);
}

int AnswerWins(const Query& query) {
  switch (query.code) {
    case PA_QUERY_SUMMARY: return AnswerSummary(query, gWins, SummarizeWins);
    case PA_QUERY_FIELD_TREE: return AnswerFieldTree(query, gWins, DescribeWins);
    default: return PS_UNSUPPORTED_QUERY;
  }
}

}  // namespace

int RegisterWins() {
  return Register(gWins, {BindWins, AnalyzeEntry<AnalyzeWins>, FreeContextEntry<WinsContext>, QueryEntry<AnswerWins>});
}

}  // namespace zv::tcpipdecode
