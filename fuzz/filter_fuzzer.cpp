// Compiles arbitrary text as a display filter and as a field name with every built
// decoder library loaded; a filter that compiles is tested against two decoded frames (a
// TCP segment with a payload and a DNS query), so each operator and value kind it holds is
// evaluated. A refused filter must name a position inside the text.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/dissection/decoder_loader.h"
#include "engine/filter/display_filter.h"
#include "engine/filter/filter_matcher.h"
#include "engine/packets/packet.h"
#include "engine/startup/engine_startup.h"
#include "fuzz/decoder_fuzz_checks.h"

namespace {

using zv::fuzz::Check;
using zv::fuzz::UsePrivateDirectories;

// Ethernet, IPv4 10.1.2.3 -> 192.0.2.1, TCP 1025 -> 443 SYN with "GET /"; and a DNS query
// for a.example over UDP 53.
const std::vector<BYTE> kTcpFrame = {
    0x02, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x08, 0x00, 0x45, 0x00, 0x00, 0x2d,
    0x12, 0x34, 0x40, 0x00, 0x40, 0x06, 0x00, 0x00, 0x0a, 0x01, 0x02, 0x03, 0xc0, 0x00, 0x02, 0x01, 0x04, 0x01,
    0x01, 0xbb, 0x00, 0x00, 0x03, 0xe8, 0x00, 0x00, 0x00, 0x00, 0x50, 0x02, 0x20, 0x00, 0x00, 0x00, 0x00, 0x00,
    'G',  'E',  'T',  ' ',  '/'};
const std::vector<BYTE> kDnsFrame = {
    0x02, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x08, 0x00, 0x45, 0x00, 0x00, 0x37,
    0x00, 0x01, 0x00, 0x00, 0x40, 0x11, 0x00, 0x00, 0xc0, 0x00, 0x02, 0x09, 0xc0, 0x00, 0x02, 0x35, 0x80, 0xe8,
    0x00, 0x35, 0x00, 0x23, 0x00, 0x00, 0x00, 0x07, 0x01, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x01, 'a',  0x07, 'e',  'x',  'a',  'm',  'p',  'l',  'e',  0x00, 0x00, 0x01, 0x00, 0x01};

// Each input's packets: made and released per input, so leak checks see none left.
void MatchFrames(const FilterProgram& program) {
  FilterMatcher matcher;
  uint64_t number = 0;
  for (const std::vector<BYTE>* frame : {&kTcpFrame, &kDnsFrame}) {
    ZV_CATPURE_DATA_PACKET* packet = PsCreateSendPacket(nullptr, frame->data(), static_cast<DWORD>(frame->size()));
    Check(packet != nullptr);
    matcher.Matches(program, packet, ++number);
    PsDereferencePacket(packet);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  UsePrivateDirectories();
  Check(PsInitialize() == PS_SUCCESS);
  Check(PsLoadProtocolAnalysts() == PS_SUCCESS);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::unique_ptr<FilterProgram> program;
  FilterError error;
  if (CompileDisplayFilter(text, &program, &error) == PS_SUCCESS) {
    Check(program != nullptr && !program->nodes.empty());
    MatchFrames(*program);
  } else {
    Check(program == nullptr && error.position <= size && !error.message.empty());
  }
  FilterField field;
  if (ResolveFilterField(text, &field, &error) != PS_SUCCESS) Check(error.position <= size);
  return 0;
}
