// CHAP (RFC 1994 section 4): "CHAP", the Challenge Handshake Authentication Protocol's
// messages, reached from PPP and PPP in HDLC framing (protocol 0xC223). Their bodies: the
// value size, value and name of a challenge or response, the message of a success or
// failure; each stays inside the part the message's Length field claims.
#include "decoders/pppoedecode/ppp_control.h"
#include "decoders/pppoedecode/ppp_names.h"

namespace zv::pppoedecode {

using namespace zv::decoder;

namespace {

enum ChapCode : BYTE {
  kChallenge = 1,
  kResponse = 2,
  kSuccess = 3,
  kFailure = 4,
};

// Value-Size, Value and Name of a challenge or response.
void DescribeValueAndName(const ControlMessage& message, FieldNode* top, FieldTree& tree) {
  FrameView content = message.Content();
  const DWORD at = kControlHeaderLength;
  if (!content.Has(at + 1)) return;
  BYTE size = content.U8(at);
  tree.Add(top, Bytes(at, 1), "Value Size", "Value Size = %u", size);
  FrameView value = content.Slice(at + 1, size);
  tree.Add(top, Bytes(at + 1, value.Length()), "Value", "Value = %u bytes", value.Length());
  FrameView name = content.From(at + 1 + size);
  FixedText<ZV_FIELD_TEXT_SIZE> shown;
  CopyFrameText(shown.text, sizeof shown.text, name);
  tree.Add(top, Bytes(at + 1 + size, name.Length()), "Name", "Name = \"%s\"", shown.c_str());
}

void DescribeChapBody(const ControlMessage& message, FieldNode* top, FieldTree& tree) {
  switch (message.Code()) {
    case kChallenge:
    case kResponse: DescribeValueAndName(message, top, tree); break;
    case kSuccess:
    case kFailure: {
      FrameView text = message.Content().From(kControlHeaderLength);
      FixedText<ZV_FIELD_TEXT_SIZE> shown;
      CopyFrameText(shown.text, sizeof shown.text, text);
      tree.Add(top, Bytes(kControlHeaderLength, text.Length()), "Message", "Message = \"%s\"", shown.c_str());
      break;
    }
    default: break;
  }
}

}  // namespace

Protocol gChap{"CHAP", "Challenge Handshake Authentication Protocol(CHAP)",
               "Challenge Handshake Authentication Protocol"};
const ControlProtocol kChapMessages{gChap, "Challenge Handshake Authentication Protocol", "CHAP", ChapCodeName,
                                    DescribeChapBody};

int RegisterChap() { return ControlProtocolEntries<kChapMessages>::Register(); }

}  // namespace zv::pppoedecode
