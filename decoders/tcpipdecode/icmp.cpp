// "ICMP": control messages, always the last layer.
#include "decoders/tcpipdecode/icmp_names.h"
#include "decoders/tcpipdecode/tcpipdecode.h"

namespace zv::tcpipdecode {

using namespace zv::decoder;

Protocol gIcmp{"ICMP", "Internet Control Message Protocol(ICMP)", "ICMP"};

namespace {

constexpr DWORD kShortestMessage = 4;
constexpr DWORD kFixedPart = 8;  // type, code, checksum and the type's four bytes

int BindIcmp() { return 0; }

struct IcmpContext {
  LayerContext layer;
  FrameView message;  // the whole message, within the frame being analysed
};

int AnalyzeIcmp(const LayerInput& input) {
  if (!input.bytes.Has(kShortestMessage)) return PS_INVALID_PACKET;
  auto* icmp = NewContext<IcmpContext>();
  if (icmp == nullptr) return PS_INSUFFICIENT_MEMORY;
  icmp->message = input.bytes;
  return AcceptLayer(gIcmp, icmp, input, 0, nullptr);
}

void SummarizeIcmp(const IcmpContext& icmp, SummaryTexts& texts) {
  texts.Summary("ICMP: %s", IcmpDescription(icmp.message.U8(0), icmp.message.U8(1)).c_str());
  texts.Protocol("ICMP");
}

// Adds the field when its bytes lie within the message; false ends the type's fields.
class MessageFields {
 public:
  MessageFields(const FrameView& message, FieldTree& tree, FieldNode* top)
      : message_(message), tree_(tree), top_(top) {}
  const FrameView& Message() const { return message_; }
  DWORD Length() const { return message_.Length(); }

  template <typename... Values>
  bool Add(DWORD offset, DWORD bits, const char* name, const char* format, Values... values) {
    if (!message_.Has(offset + (bits + 7) / 8)) return false;
    tree_.Add(top_, FieldExtent{offset * 8, bits}, name, format, values...);
    return true;
  }

 private:
  const FrameView& message_;
  FieldTree& tree_;
  FieldNode* top_;
};

void DescribeData(MessageFields& fields, const char* name, const char* format) {
  DWORD data = fields.Length() - kFixedPart;
  if (data != 0) fields.Add(kFixedPart, 8 * data, name, format, data, data);
}

void DescribeQuery(BYTE type, MessageFields& fields) {
  const FrameView& message = fields.Message();
  if (!fields.Add(4, 16, "Identifier", "Identifier = 0x%x(%u)", message.U16(4), message.U16(4))) return;
  if (!fields.Add(6, 16, "Sequence Number", "Sequence Number = 0x%x(%u)", message.U16(6), message.U16(6))) return;
  if (fields.Length() <= kFixedPart) return;
  if (type == 0 || type == 8) {
    DescribeData(fields, "Echo Data", "Echo Data(Length %u(0x%x))");
  } else if (type == 17 || type == 18) {
    fields.Add(8, 32, "Address Mask", "Address Mask = %s", IpAddressText(message.U32(8)).c_str());
  } else if (type == 13 || type == 14) {
    if (!message.Has(kFixedPart + 12)) return;
    const char* const names[3] = {"Originate Timestamp", "Receive Timestamp", "Transmit Timestamp"};
    const char* const formats[3] = {"Originate Timestamp = %u(0x%x)", "Receive Timestamp = %u(0x%x)",
                                    "Transmit Timestamp = %u(0x%x)"};
    for (DWORD i = 0; i < 3; ++i) {
      DWORD stamp = message.U32(8 + 4 * i);
      fields.Add(8 + 4 * i, 32, names[i], formats[i], stamp, stamp);
    }
  } else {
    DescribeData(fields, "Data", "Data(Length %u(0x%x))");
  }
}

void DescribeRouterAdvertisement(MessageFields& fields) {
  const FrameView& message = fields.Message();
  BYTE count = message.U8(4);
  BYTE entrySize = message.U8(5);
  WORD lifetime = message.U16(6);
  fields.Add(4, 8, "Number Addresses", "Number Addresses = %u(0x%x)", count, count);
  fields.Add(5, 8, "Address Entry Size", "Address Entry Size = %u(0x%x)", entrySize, entrySize);
  fields.Add(6, 16, "Life Time", "Life Time = %u(0x%x) Second(s)", lifetime, lifetime);
  if (entrySize == 2 && message.Has(kFixedPart + 8u * count)) {
    for (DWORD i = 0; i < count; ++i) {
      DWORD entry = kFixedPart + 8 * i;
      fields.Add(entry, 32, "Router Address", "Router Address = %s", IpAddressText(message.U32(entry)).c_str());
      auto preference = static_cast<int32_t>(message.U32(entry + 4));  // a signed level
      fields.Add(entry + 4, 32, "Preference Level", "Preference Level = %d(0x%x)", preference,
                 static_cast<DWORD>(preference));
    }
  } else {
    DescribeData(fields, "Unsupported router notify message data",
                 "Unsupported router notify message data(Length %u(0x%x))");
  }
}

void DescribeTraceroute(MessageFields& fields) {
  const FrameView& message = fields.Message();
  if (!fields.Add(4, 16, "Identifier", "Identifier = 0x%04x(%u)", message.U16(4), message.U16(4))) return;
  if (!fields.Add(6, 16, "Unused", "Unused")) return;
  if (!message.Has(kFixedPart + 12)) return;
  fields.Add(8, 16, "Outbound Hop Count", "Outbound Hop Count = %u(0x%x)", message.U16(8), message.U16(8));
  fields.Add(10, 16, "Return Hop Count", "Return Hop Count = %u(0x%x)", message.U16(10), message.U16(10));
  fields.Add(12, 32, "Output Link Speed", "Output Link Speed = %u(0x%x)", message.U32(12), message.U32(12));
  fields.Add(16, 32, "Output Link MTU", "Output Link MTU = %u(0x%x)", message.U32(16), message.U32(16));
}

// The quoted IP header and data of an error message, from message byte 8.
void DescribeQuotedDatagram(MessageFields& fields) {
  if (fields.Length() <= kFixedPart) return;
  DWORD quoted = 4u * (fields.Message().U8(kFixedPart) & 0x0F) + 8;
  if (quoted > fields.Length() - kFixedPart) quoted = fields.Length() - kFixedPart;
  fields.Add(kFixedPart, 8 * quoted, "IP Headr & Data", "IP Headr & Data(Length %u)", quoted);
}

// The fields after type, code and checksum, by type.
void DescribeTypeFields(BYTE type, BYTE code, MessageFields& fields) {
  const FrameView& message = fields.Message();
  bool complete = true;
  if (type == 0 || type == 8 || (type >= 13 && type <= 18)) return DescribeQuery(type, fields);
  if (type == 9) return DescribeRouterAdvertisement(fields);
  if (type == 30) return DescribeTraceroute(fields);
  if (type == 3 && code == 4) {
    complete = fields.Add(4, 16, "Unused", "Unused") &&
               fields.Add(6, 16, "Path MTU", "Path MTU = %u(0x%x)", message.U16(6), message.U16(6));
  } else if (type == 12 && code == 0) {
    complete = fields.Add(4, 8, "Pointer", "Pointer = %u(0x%x)", message.U8(4), message.U8(4)) &&
               fields.Add(5, 24, "Unused", "Unused");
  } else if (type == 5) {
    complete = fields.Add(4, 32, "Gateway", "Gateway = %s", IpAddressText(message.U32(4)).c_str());
  } else if (type == 31) {
    complete = fields.Add(4, 32, "Pointer", "Pointer = %u(0x%x)", message.U32(4), message.U32(4));
  } else {
    complete = fields.Add(4, 32, "Unused", "Unused");
  }
  if (complete) DescribeQuotedDatagram(fields);
}

void DescribeIcmp(const IcmpContext& icmp, FieldTree& tree) {
  const FrameView& message = icmp.message;
  BYTE type = message.U8(0);
  BYTE code = message.U8(1);
  FieldNode* top = tree.Top(Bytes(0, message.Length()), "ICMP: %s", IcmpDescription(type, code).c_str());
  tree.Add(top, Bytes(0, 1), "Type", "Type = %u(%s)", type, IcmpTypeName(type));
  auto codeText = IcmpCodeText(type, code);
  if (codeText.text[0] != '\0') {
    tree.Add(top, Bytes(1, 1), "Code", "Code = %u(%s)", code, codeText.c_str());
  } else {
    tree.Add(top, Bytes(1, 1), "Code", "Code = %u", code);
  }
  WORD checksum = message.U16(2);
  tree.Add(top, Bytes(2, 2), "CheckSum", "CheckSum = 0x%04x(%u)", checksum, checksum);
  if (type == 10 || !message.Has(kFixedPart)) return;  // router solicitations have no fields
  MessageFields fields(message, tree, top);
  DescribeTypeFields(type, code, fields);
}

int AnswerIcmp(const Query& query) {
  switch (query.code) {
    case PA_QUERY_SUMMARY: return AnswerSummary(query, gIcmp, SummarizeIcmp);
    case PA_QUERY_FIELD_TREE: return AnswerFieldTree(query, gIcmp, DescribeIcmp);
    default: return PS_UNSUPPORTED_QUERY;
  }
}

}  // namespace

int RegisterIcmp() {
  return Register(gIcmp,
                  {BindIcmp, AnalyzeEntry<AnalyzeIcmp>, FreeContextEntry<IcmpContext>, QueryEntry<AnswerIcmp>});
}

}  // namespace zv::tcpipdecode
