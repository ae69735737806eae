// How the PPPoE library registers when other libraries hold some of its names: it stays
// loaded unless both stages are taken, and a session stage whose control protocol belongs
// to another library decodes the control messages itself.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/engine_state.h"
#include "engine/dissection/decoder_loader.h"
#include "engine/startup/engine_startup.h"
#include "tests/decoders/exact_layer.h"
#include "tests/decoders/pppoe_frames.h"

using namespace zv::test;
using namespace zv::test::pppoe;

namespace {

// Stub handlers for a foreign registration. Each returns a fixed code, so the foreign protocol
// registers, refuses any packet handed to its analyze handler and answers no query.
int BindNothing() { return 0; }
int ReservedZero() { return 0; }
int ReservedOne(void*, void*, void*) { return 1; }
int AnalyzeNothing(PROTOCOL_HANDLE, void*, const BYTE*, DWORD, void**) { return PS_INVALID_PACKET; }
int FreeNothing(void*) { return PS_SUCCESS; }
int AnswerNothing(void*, DWORD, const void*, DWORD, void*, DWORD, DWORD*) { return PS_UNSUPPORTED_QUERY; }

// Registers a protocol of another library under `name`.
void RegisterForeign(const char* name) {
  // The characteristics start zeroed. strncpy copies at most size minus one bytes, so the last
  // byte of ProtocolName stays zero and a long name is cut but still terminated.
  PROTOCOL_ANALYST_CHARACTERISTICS characteristics{};
  std::strncpy(characteristics.ProtocolName, name, sizeof characteristics.ProtocolName - 1);
  characteristics.MajorVersion = 1;
  characteristics.MinorVersion = 1;
  characteristics.BindHandler = BindNothing;
  characteristics.ReservedHandler1 = ReservedZero;
  characteristics.AnalyzeHandler = AnalyzeNothing;
  characteristics.FreeContextHandler = FreeNothing;
  characteristics.ReservedHandler2 = ReservedOne;
  characteristics.QueryHandler = AnswerNothing;
  characteristics.Description = "another library's protocol";
  PROTOCOL_HANDLE handle = nullptr;
  // ASSERT_EQ in a void helper only returns from the helper and marks the test failed. The
  // caller's loop goes on registering the remaining names.
  ASSERT_EQ(PsRegisterProtocol(&handle, &characteristics), PS_SUCCESS);
}

// Registered names in registration order. The expected lists therefore show which names the
// foreign library took first and which ones the PPPoE library added after it.
std::vector<std::string> Registry() {
  return PathNames(ProtocolRegistry().data(), ProtocolRegistry().size());
}

// Each case runs in its own test process, as the registry only grows within a process.
struct TakenNames {
  const char* label;
  std::vector<const char*> taken;      // registered by another library before the PPPoE library loads
  std::vector<std::string> registry;  // the registry afterwards
};

class PppoeRegistration : public testing::TestWithParam<TakenNames> {
 protected:
  void SetUp() override { ASSERT_EQ(PsInitialize(), PS_SUCCESS); }
};

}  // namespace

// The load's return value is ignored; only the resulting registry is compared. at(1) throws if
// fewer than two delivered decoder paths exist.
TEST_P(PppoeRegistration, LibraryIsRefusedOnlyWhenBothStagesAreTaken) {
  for (const char* name : GetParam().taken) RegisterForeign(name);
  PsLoadProtocolAnalyst(DeliveredDecoderPaths().at(1));
  EXPECT_EQ(Registry(), GetParam().registry);
}

// The cases cover both stages taken, each stage alone, only the control protocols taken, and
// nothing taken. The "SessionStage" case takes "pppoe ss" in lower case and expects no "PPPoE SS"
// afterwards, so the name clash is found without regard to case. In "ControlProtocols" the library
// still adds both stages and CHAP after the three foreign names.
INSTANTIATE_TEST_SUITE_P(
    TakenNames, PppoeRegistration,
    testing::Values(TakenNames{"BothStages", {"PPPoE SS", "PPPoE DS"}, {"PPPoE SS", "PPPoE DS"}},
                    TakenNames{"SessionStage", {"pppoe ss"}, {"pppoe ss", "PPPoE DS", "LCP", "PAP", "IPCP", "CHAP"}},
                    TakenNames{"DiscoveryStage", {"PPPoE DS"}, {"PPPoE DS", "PPPoE SS", "LCP", "PAP", "IPCP", "CHAP"}},
                    TakenNames{"ControlProtocols", {"LCP", "PAP", "IPCP"}, {"LCP", "PAP", "IPCP", "PPPoE SS", "PPPoE DS", "CHAP"}},
                    TakenNames{"Nothing", {}, {"PPPoE SS", "PPPoE DS", "LCP", "PAP", "IPCP", "CHAP"}}),
    [](const testing::TestParamInfo<TakenNames>& info) { return info.param.label; });

// LCP is taken by a foreign stub, so the path ends at the session stage. Yet the summary, the
// Protocol text "PPPoE LCP" and the rows come from the session stage decoding the message itself.
TEST(PppoeSessionStage, DecodesControlMessagesOfProtocolsItCouldNotRegister) {
  ASSERT_EQ(PsInitialize(), PS_SUCCESS);
  RegisterForeign("LCP");
  ASSERT_EQ(PsLoadProtocolAnalysts(), PS_SUCCESS);
  PROTOCOL_HANDLE ethernet = FindHandle("ETHERNET");
  ASSERT_NE(ethernet, nullptr);
  // The message is a 4-byte header plus an MRU option (4 bytes) plus an authentication option (4
  // bytes), giving 12. The session Length field is then 12 + 2 = 14.
  Bytes request = Message(1, 0x21, Concat({Option(1, U16(1480)), Option(3, U16(0xC023))}));
  ExactResult result = DecodeExact(ethernet, SessionFrame(0xC021, request));
  ASSERT_EQ(result.status, PS_SUCCESS);
  EXPECT_EQ(result.path, (std::vector<std::string>{"ETHERNET", "PPPoE SS"}));
  EXPECT_STREQ(result.summary->Summary,
               "PPPoE Link Control Protocol: Length = 12(0x000C), LCP Code = 1(Configure-Request)");
  EXPECT_STREQ(result.summary->Protocol, "PPPoE LCP");
  ASSERT_EQ(result.treeStatus, PS_SUCCESS);
  // Offsets are in bits. The Ethernet header (14 bytes) plus the PPPoE header (6) plus the PPP
  // protocol (2) put the message at 22 × 8 = 176. Its 12 bytes give a length of 96.
  const std::vector<FieldRow> expected = {
      {0, "PPPoE Link Control Protocol", "PPPoE Link Control Protocol",
       "Link Control Protocol: Length = 12(0x000C), LCP Code = 1(Configure-Request)", 176, 96, ""},
      {1, "PPPoE Link Control Protocol", "Code", "Code = 1(Configure-Request)", 176, 8, ""},
      {1, "PPPoE Link Control Protocol", "Identifier", "Identifier = 33(0x21)", 184, 8, ""},
      {1, "PPPoE Link Control Protocol", "Length", "Length = 12(0x000C)", 192, 16, ""},
      {1, "PPPoE Link Control Protocol", "LCP Option",
       "LCP Option, Length = 4(0x0004), Option type = 1(Maximum Receive Unit)", 208, 32, ""},
      {2, "PPPoE Link Control Protocol", "Option type", "Option type: 1(Maximum Receive Unit)", 208, 8, ""},
      {2, "PPPoE Link Control Protocol", "Option length", "Option length: 4(0x04)", 216, 8, ""},
      {2, "PPPoE Link Control Protocol", "Maximum Receive Unit", "Maximum Receive Unit: 1480(0x000005C8)", 224, 16, ""},
      {1, "PPPoE Link Control Protocol", "LCP Option",
       "LCP Option, Length = 4(0x0004), Option type = 3(Authentication Protocol)", 240, 32, ""},
      {2, "PPPoE Link Control Protocol", "Option type", "Option type: 3(Authentication Protocol)", 240, 8, ""},
      {2, "PPPoE Link Control Protocol", "Option length", "Option length: 4(0x04)", 248, 8, ""},
      {2, "PPPoE Link Control Protocol", "Authentication Protocol",
       "Authentication Protocol: 0xC023(Password Authentication Protocol)", 256, 16, ""},
      {2, "PPPoE Link Control Protocol", "Authentication Protocol Data", "Authentication Protocol Data: Length = 0(0x0)",
       272, 0, ""},
  };
  EXPECT_EQ(LayerRows(result.rows, "PPPoE Link Control Protocol"), expected);
  // There are 4 Ethernet rows and 7 session-stage rows (a top row plus six fields) before the
  // message rows.
  ASSERT_EQ(result.rows.size(), 4 + 7 + expected.size());
  EXPECT_EQ(result.rows[4].text, "PPPoE Session Stage: Length = 14(0x000E), Protocol = 0xC021(Link Control Protocol)");
  // Row 11 is the first row after 4 + 7, the message's top row.
  EXPECT_EQ(result.rows[11].depth, 0) << "the message follows the session stage as a layer of its own";

  // A message shorter than its header gets no nodes of its own.
  ExactResult tiny = DecodeExact(ethernet, SessionFrame(0xC021, {1, 2, 0}));
  ASSERT_EQ(tiny.treeStatus, PS_SUCCESS);
  EXPECT_TRUE(LayerRows(tiny.rows, "PPPoE Link Control Protocol").empty());
  EXPECT_STREQ(tiny.summary->Summary, "PPPoE Link Control Protocol: Length = 3(0x0003), LCP Code = 1(Configure-Request)");
}
