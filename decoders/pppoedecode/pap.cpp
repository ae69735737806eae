// PAP (RFC 1334 section 2): "PAP", the Password Authentication Protocol's messages,
// reached from the PPPoE session stage. Their bodies: peer id and password of an
// authenticate request, the message of an ack or nak. Each text is a length byte followed
// by that many bytes; a text cut by the end of the message shows the bytes present.
#include "decoders/pppoedecode/ppp_control.h"
#include "decoders/pppoedecode/ppp_names.h"

namespace zv::pppoedecode {

using namespace zv::decoder;

namespace {

enum PapCode : BYTE {
  kAuthenticateRequest = 1,
  kAuthenticateAck = 2,
  kAuthenticateNak = 3,
};

struct TextField {
  const char* lengthName;  // "Peer Id Length"
  const char* name;        // "Peer Id"
};

// Shows the length byte at `at` and the text after it; returns the offset after the text,
// or 0 when the length byte is beyond the content.
DWORD DescribeText(const FrameView& content, DWORD at, const TextField& field, FieldNode* top, FieldTree& tree) {
  if (!content.Has(at + 1)) return 0;
  BYTE length = content.U8(at);
  tree.Add(top, Bytes(at, 1), field.lengthName, "%s = %u(0x%02X)", field.lengthName, length, length);
  FrameView text = content.Slice(at + 1, length);
  FixedText<ZV_FIELD_TEXT_SIZE> shown;
  CopyFrameText(shown.text, sizeof shown.text, text.BeforeZero());
  tree.Add(top, Bytes(at + 1, text.Length()), field.name, "%s = \"%s\"", field.name, shown.c_str());
  return at + 1 + length;
}

void DescribePapBody(const ControlMessage& message, FieldNode* top, FieldTree& tree) {
  FrameView content = message.Content();
  switch (message.Code()) {
    case kAuthenticateRequest: {
      DWORD next = DescribeText(content, kControlHeaderLength, {"Peer Id Length", "Peer Id"}, top, tree);
      if (next != 0) DescribeText(content, next, {"Password Length", "Password"}, top, tree);
      break;
    }
    case kAuthenticateAck:
    case kAuthenticateNak:
      DescribeText(content, kControlHeaderLength, {"Message Length", "Message"}, top, tree);
      break;
    default: break;
  }
}

}  // namespace

Protocol gPap{"PAP", "Password Authentication Protocol(PAP)", "PPPoE Password Authentication Protocol"};
const ControlProtocol kPapMessages{gPap, "Password Authentication Protocol", "PAP", PapCodeName, DescribePapBody};

int RegisterPap() { return ControlProtocolEntries<kPapMessages>::Register(); }

}  // namespace zv::pppoedecode
