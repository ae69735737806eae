// The packet format LCP, PAP and IPCP share (RFC 1661 section 5): the message's top node,
// its code, identifier and length, its data and the walk over its configure options
// (RFC 1661 section 6).
#include "decoders/pppoedecode/ppp_control.h"

#include <algorithm>

namespace zv::pppoedecode {

using namespace zv::decoder;

DWORD ControlMessage::ContentLength() const {
  DWORD claimed = bytes.U16(kControlLength);
  return std::clamp(claimed, std::min(kControlHeaderLength, bytes.Length()), bytes.Length());
}

void MarkCutMessage(LayerContext& layer, const ControlMessage& message) {
  const FrameView& bytes = message.bytes;
  if (!bytes.Has(kControlHeaderLength)) {
    MarkMalformed(layer, "the message is shorter than its 4-byte header");
  } else if (!bytes.Has(bytes.U16(kControlLength))) {
    MarkMalformed(layer, "the message is longer than the bytes captured");
  }
}

const ControlProtocol* ControlProtocolFor(WORD pppProtocol) {
  switch (pppProtocol) {
    case 0xC021: return &kLcpMessages;
    case 0xC023: return &kPapMessages;
    case 0x8021: return &kIpcpMessages;
    default: return nullptr;
  }
}

namespace {

constexpr const char* kMessageLine = "%s%s: Length = %u(0x%04X), %s Code = %u(%s)";

}  // namespace

void SummarizeControlMessage(const ControlProtocol& kind, const ControlMessage& message, SummaryVoice voice,
                             SummaryTexts& texts) {
  const char* prefix = voice == SummaryVoice::SessionStage ? "PPPoE " : "";
  DWORD length = message.bytes.Length();
  BYTE code = message.Code();
  texts.Summary(kMessageLine, prefix, kind.title, length, length, kind.shortName, code, kind.codeName(code));
  texts.Protocol("%s%s", prefix, kind.shortName);
}

void DescribeControlMessage(const ControlProtocol& kind, const ControlMessage& message, FieldTree& tree) {
  const FrameView& bytes = message.bytes;
  if (!bytes.Has(kControlHeaderLength)) return;
  DWORD length = bytes.Length();
  BYTE code = message.Code();
  FieldNode* top = tree.Top(Bytes(0, length), kMessageLine, "", kind.title, length, length, kind.shortName, code,
                            kind.codeName(code));
  tree.Add(top, Bytes(kControlCode, 1), "Code", "Code = %u(%s)", code, kind.codeName(code));
  BYTE identifier = bytes.U8(kControlIdentifier);
  tree.Add(top, Bytes(kControlIdentifier, 1), "Identifier", "Identifier = %u(0x%02X)", identifier, identifier);
  WORD claimed = bytes.U16(kControlLength);
  tree.Add(top, Bytes(kControlLength, 2), "Length", "Length = %u(0x%04X)", claimed, claimed);
  kind.describeBody(message, top, tree);
}

void DescribeData(const ControlMessage& message, DWORD offset, FieldNode* top, FieldTree& tree) {
  DWORD end = message.ContentLength();
  DWORD length = end > offset ? end - offset : 0;
  tree.Add(top, Bytes(offset, length), "Data", "Data = %u(0x%04X)", length, length);
}

void WalkOptions(const ControlMessage& message,
                 void (*describe)(const FrameView& content, DWORD offset, BYTE type, BYTE length, FieldNode* top,
                                  FieldTree& tree),
                 FieldNode* top, FieldTree& tree) {
  FrameView content = message.Content();
  for (DWORD at = kControlHeaderLength; content.Has(at + 2);) {
    BYTE type = content.U8(at);
    BYTE length = content.U8(at + 1);
    if (length < 2 || !content.Has(at + length)) return;
    describe(content, at, type, length, top, tree);
    at += length;
  }
}

}  // namespace zv::pppoedecode
