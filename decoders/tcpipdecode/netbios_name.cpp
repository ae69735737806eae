/*
 * Reads a DNS-style name from a NetBIOS message. The first label is decoded from its first-level
 * letter encoding, later labels are added raw after dots, and compression pointers are followed
 * backward. NameBytes collects the shown bytes, dropping any past 255. ReadNetbiosName returns
 * where the name ends in the message, whether an end was found, and the text.
 */
#include "decoders/tcpipdecode/netbios_name.h"


namespace zv::tcpipdecode {

using namespace zv::decoder;

namespace {

// Caps how many pointers are followed; each pointer must also point backward.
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
      // Two letters make one byte. For example, "EB" gives (4 << 4) | 1 = 0x41.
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

}  // namespace

NetbiosName ReadNetbiosName(const FrameView& message, DWORD offset) {
  NetbiosName name{};
  NameBytes bytes;
  bool endKnown = false;
  // Only the first end counts. After a pointer, the name ends just past the 2-byte pointer,
  // wherever the followed labels end.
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
      // Only strictly backward pointers are followed, which together with the hop cap stops every
      // loop.
      if (target >= position || ++hops > kMaxPointerHops) break;
      position = target;
      continue;
    }
    // A zero length ends the name. Lengths 0x40 to 0xBF also stop the walk and are taken as its
    // end.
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
  // The capture ran out before any end was found, so the name runs to the message's end and is
  // marked incomplete.
  if (!endKnown) {
    name.end = message.Length();
    name.complete = false;
  }
  CopyFrameText(name.text.text, sizeof name.text.text, bytes.View());
  return name;
}

}  // namespace zv::tcpipdecode
