// WINS, the NetBIOS name service (RFC 1001, RFC 1002): "WINS", bound to port 137 on TCP
// and UDP. The header and its flags (RFC 1002 section 4.2.1.1), the question and resource
// record sections (RFC 1002 sections 4.2.1.2 and 4.2.1.3) and NetBIOS names: labels like
// DNS names (RFC 1035), the first label in the first-level encoding (RFC 1001 section
// 14.1, two letters per byte of the 16-byte name), pointers to earlier names of the
// message.
#include "decoders/tcpipdecode/tcpipdecode.h"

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

// NetBIOS names.

struct NetbiosName {
  FixedText<320> text;  // decoded bytes below 0x20 as "<%02X>", labels joined with "."
  DWORD end;            // the first byte after the name where it stands (after its pointer, if any)
  bool complete;        // false when the name runs beyond the message
};

constexpr int kMaxPointerHops = 16;
constexpr size_t kMaxNameBytes = 255;

// The raw bytes of the name as shown, before they become valid text.
class NameBytes {
 public:
  void Append(const char* text) {
    for (; *text != '\0'; ++text) Append(static_cast<BYTE>(*text));
  }
  void Append(BYTE byte) {
    if (length_ < sizeof bytes_) bytes_[length_++] = byte;
  }
  // First-level encoding: each letter minus "A" gives four bits, high half first.
  void AppendEncoded(const FrameView& label) {
    for (DWORD i = 0; i + 1 < label.Length(); i += 2) {
      BYTE value = static_cast<BYTE>(((label.U8(i) - 'A') & 0x0F) << 4 | ((label.U8(i + 1) - 'A') & 0x0F));
      if (value < 0x20) {
        char hex[8];
        FormatText(hex, sizeof hex, "<%02X>", value);
        Append(hex);
      } else {
        Append(value);
      }
    }
  }
  void AppendRaw(const FrameView& label) {
    for (DWORD i = 0; i < label.Length(); ++i) Append(label.U8(i));
  }
  FrameView View() const { return FrameView(bytes_, static_cast<DWORD>(length_)); }

 private:
  BYTE bytes_[kMaxNameBytes];
  size_t length_ = 0;
};

// Reads the name at `offset`. Only pointers that lead backwards are followed, and at most
// a few of them, so a pointer to itself or a loop ends the name.
NetbiosName ReadNetbiosName(const FrameView& message, DWORD offset) {
  NetbiosName name{};
  NameBytes bytes;
  bool endKnown = false;
  auto setEnd = [&](DWORD end) {
    if (!endKnown) name.end = end;
    endKnown = true;
  };
  DWORD position = offset;
  int hops = 0;
  int labels = 0;
  while (true) {
    if (!message.Has(position + 1)) break;
    BYTE length = message.U8(position);
    if (length >= 0xC0) {
      if (!message.Has(position + 2)) break;
      setEnd(position + 2);
      DWORD target = message.U16(position) & 0x3FFF;
      name.complete = true;  // whatever the pointer leads to, the name's own bytes are here
      if (target >= position || ++hops > kMaxPointerHops) break;
      position = target;
      continue;
    }
    if (length == 0 || length >= 0x40) {
      setEnd(position + 1);
      name.complete = true;
      break;
    }
    if (!message.Has(position + 1 + length)) break;
    FrameView label = message.Slice(position + 1, length);
    if (labels++ == 0) {
      bytes.AppendEncoded(label);
    } else {
      bytes.Append('.');
      bytes.AppendRaw(label);
    }
    position += 1 + length;
  }
  if (!endKnown) {
    name.end = message.Length();
    name.complete = false;
  }
  CopyFrameText(name.text.text, sizeof name.text.text, bytes.View());
  return name;
}

// The question and resource record sections.

constexpr DWORD kSectionsStart = kHeaderLength;
constexpr DWORD kQuestionFixedLength = 4;   // type, class
constexpr DWORD kResourceFixedLength = 10;  // type, class, TTL, RDATA length
constexpr DWORD kNameEntryLength = 6;       // flags, owner address

enum : WORD {
  kTypeAddress = 0x0001,
  kTypeNameServer = 0x0002,
  kTypeNull = 0x000A,
  kTypeGeneralName = 0x0020,
  kTypeNodeStatus = 0x0021,
  kClassInternet = 0x0001,
};

const char* const kOwnerNodeTypes[4] = {"B node", "P node", "M node", "Reserved for future use"};

const char* QuestionTypeText(WORD type) {
  switch (type) {
    case kTypeGeneralName: return "Question type = NetBIOS General Name Service";
    case kTypeNodeStatus: return "Question type = NetBIOS Node Status";
    default: return "Question type = Unknown";
  }
}

const char* ResourceTypeName(WORD type) {
  switch (type) {
    case kTypeAddress: return "IP Address";
    case kTypeNameServer: return "Name Server";
    case kTypeNull: return "NULL";
    case kTypeGeneralName: return "NetBIOS General Name Service";
    case kTypeNodeStatus: return "NetBIOS Node Status";
    default: return "Unknown";
  }
}

// False when the question runs beyond the message; then nothing is added.
bool DescribeQuestion(const FrameView& message, DWORD& position, FieldTree& tree, FieldNode* top) {
  NetbiosName name = ReadNetbiosName(message, position);
  if (!name.complete || !message.Has(name.end + kQuestionFixedLength)) return false;
  DWORD nameLength = name.end - position;
  FieldNode* node = tree.Add(top, Bytes(position, nameLength + kQuestionFixedLength), "Question Section",
                             "Question Section - %s", name.text.c_str());
  tree.Add(node, Bytes(position, nameLength), "Question name", "Question name = %s", name.text.c_str());
  tree.Add(node, Bytes(name.end, 2), "Question type", "%s", QuestionTypeText(message.U16(name.end)));
  tree.Add(node, Bytes(name.end + 2, 2), "Question class", "%s",
           message.U16(name.end + 2) == kClassInternet ? "Question class = Internet class"
                                                       : "Question class = Unknown");
  position = name.end + kQuestionFixedLength;
  return true;
}

// One group per whole 6-byte entry of the RDATA.
void DescribeNameEntries(const FrameView& rdata, DWORD rdataStart, FieldTree& tree, FieldNode* record) {
  for (DWORD entry = 0; entry + kNameEntryLength <= rdata.Length(); entry += kNameEntryLength) {
    WORD flags = rdata.U16(entry);
    DWORD start = rdataStart + entry;
    FieldNode* node = tree.Add(record, Bytes(start, 2), "Resource Record Flags", "Resource Record Flags = %u(0x%04X)",
                               flags, flags);
    tree.Add(node, FieldExtent{start * 8, 1}, "", "Flags: %s = %s", BitString(flags, 15, 15, 16).c_str(),
             (flags & 0x8000) != 0 ? "Group NetBIOS name" : "Unique NetBIOS name");
    tree.Add(node, FieldExtent{start * 8 + 1, 2}, "", "Flags: %s = %s", BitString(flags, 13, 14, 16).c_str(),
             kOwnerNodeTypes[(flags >> 13) & 3]);
    tree.Add(node, FieldExtent{start * 8 + 3, 13}, "", "Flags: %s = Reserved", BitString(flags, 0, 12, 16).c_str());
    tree.Add(record, Bytes(start + 2, 4), "Owner IP Address", "Owner IP Address = %s",
             IpAddressText(rdata.U32(entry + 2)).c_str());
  }
}

void DescribeRdata(const FrameView& message, WORD type, DWORD rdataStart, DWORD rdataLength, FieldTree& tree,
                   FieldNode* record) {
  FrameView rdata = message.Slice(rdataStart, rdataLength);
  if (type == kTypeGeneralName) {
    DescribeNameEntries(rdata, rdataStart, tree, record);
  } else if (type == kTypeAddress) {
    for (DWORD offset = 0; offset + 4 <= rdata.Length(); offset += 4) {
      tree.Add(record, Bytes(rdataStart + offset, 4), "NSD IP Address", "NSD IP Address = %s",
               IpAddressText(rdata.U32(offset)).c_str());
    }
  } else if (type == kTypeNameServer) {
    // The name is read within the message, so its pointers may lead to earlier names.
    NetbiosName name = ReadNetbiosName(message.Slice(0, rdataStart + rdata.Length()), rdataStart);
    tree.Add(record, Bytes(rdataStart, name.end - rdataStart), "NSD Name", "NSD Name = %s", name.text.c_str());
  } else {
    tree.Add(record, Bytes(rdataStart, rdata.Length()), "RDATA", "RDATA");
  }
}

// False when the record's name or fixed fields run beyond the message.
bool DescribeResource(const FrameView& message, DWORD& position, FieldTree& tree, FieldNode* top) {
  NetbiosName name = ReadNetbiosName(message, position);
  if (!name.complete || !message.Has(name.end + kResourceFixedLength)) return false;
  DWORD fixed = name.end;
  WORD type = message.U16(fixed);
  WORD rdataLength = message.U16(fixed + 8);
  DWORD rdataStart = fixed + kResourceFixedLength;
  DWORD recordLength = rdataStart + rdataLength - position;
  FieldNode* node = tree.Add(top, Bytes(position, recordLength), "Resource Section", "Resource Section - %s",
                             name.text.c_str());
  tree.Add(node, Bytes(position, fixed - position), "Resource record name", "Resource record = %s",
           name.text.c_str());
  tree.Add(node, Bytes(fixed, 2), "Resource record type", "Resource record type = %s", ResourceTypeName(type));
  tree.Add(node, Bytes(fixed + 2, 2), "Resource record class", "Resource record class = %s",
           message.U16(fixed + 2) == kClassInternet ? "Internet class" : "Unknown");
  DWORD ttl = message.U32(fixed + 4);
  tree.Add(node, Bytes(fixed + 4, 4), "TTL", "Time To Live(Milliseconds) = %u(%X)", ttl, ttl);
  tree.Add(node, Bytes(fixed + 8, 2), "RDATA length", "RDATA length = %u(%X)", rdataLength, rdataLength);
  DescribeRdata(message, type, rdataStart, rdataLength, tree, node);
  position = rdataStart + rdataLength;
  return true;
}

// The sections from byte 12, as many records as the counts announce and the message
// holds; a record that runs beyond the message ends the walk.
void DescribeWinsSections(const FrameView& message, FieldTree& tree, FieldNode* top) {
  DWORD position = kSectionsStart;
  DWORD questions = message.U16(4);
  for (DWORD i = 0; i < questions; ++i) {
    if (!DescribeQuestion(message, position, tree, top)) return;
  }
  DWORD records = DWORD{message.U16(6)} + message.U16(8) + message.U16(10);
  for (DWORD i = 0; i < records; ++i) {
    if (!DescribeResource(message, position, tree, top)) return;
  }
}

// The header and the protocol's entry points.

// Binds port 137 of TCP, then of UDP, to this protocol. PS_FAILURE when one of them is
// not registered, the binding's status when it fails; the binding made first stays.
int BindWins() {
  ZV_BIND_PORT_REQUEST request{kNameServicePort, 0, gWins.name};
  for (const char* transport : {"TCP", "UDP"}) {
    PROTOCOL_HANDLE protocol = FindProtocol(transport);
    if (protocol == nullptr) return PS_FAILURE;
    DWORD used = 0;
    int status = protocol->QueryHandler(nullptr, PA_QUERY_BIND_PORT, &request, sizeof request, nullptr, 0, &used);
    if (status != PS_SUCCESS) return status;
  }
  return PS_SUCCESS;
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
