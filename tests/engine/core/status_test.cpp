// Status texts, the shared checksum and number formats, and the engine's refusal to work
// before it was started.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "engine/core/engine_state.h"
#include "engine/core/number_format.h"
#include "engine/core/settings_keys.h"
#include "engine/core/status.h"
#include "engine/dissection/decoder_loader.h"
#include "engine/dissection/protocol_registry.h"
#include "engine/io/file_checksum.h"
#include "engine/startup/engine_startup.h"
#include "platform/settings_store.h"
#include "tests/support/test_files.h"

// Codes without a text of their own, such as 10, 18, 23 and 0xFFFFFFFF, all get the generic
// unknown-error text. Only the listed codes, 22 among them, have their own.
TEST(StatusText, EveryCodeHasItsText) {
  struct Case {
    DWORD code;
    const char* text;
  } cases[] = {
      {0, "Operation successfully!"},
      {1, "Operation failure!"},
      {2, "Unsupport this system!"},
      {3, "Uninitialize!"},
      {4, "Can't open driver!"},
      {5, "Can't query open driver running mode!"},
      {6, "Enumerate network adapters failure!"},
      {7, "Not found network adapters in system!"},
      {8, "Capturing operation have already begun!"},
      {9, "Insufficient memory!"},
      {10, "Unknown error!"},
      {18, "Unknown error!"},
      {22, "The driver version is not support. Expect v0.103"},
      {23, "Unknown error!"},
      {0xFFFFFFFF, "Unknown error!"},
  };
  // The code is streamed into the failure message, so a mismatch names the code that failed.
  for (const Case& c : cases) EXPECT_STREQ(PsGetErrorText(c.code), c.text) << c.code;
}

// The hook receives the kind, the caption and the text that PsShowError would otherwise show.
TEST(StatusText, ShowErrorGoesThroughTheHookWithCaptionError) {
  MessageKind seenKind = MessageKind::Information;
  std::string seenCaption, seenText;
  SetMessageHook([&](MessageKind kind, const std::string& caption, const std::string& text) {
    seenKind = kind;
    seenCaption = caption;
    seenText = text;
    return true;
  });
  PsShowError(4);
  EXPECT_EQ(seenKind, MessageKind::Error);
  EXPECT_EQ(seenCaption, "ERROR");
  EXPECT_EQ(seenText, "Can't open driver!");
  // The hook captures locals of this test by reference, so it is removed before they go out of
  // scope and before later tests show messages.
  SetMessageHook(nullptr);
}

// The fixed expected values pin the exact checksum. An empty input gives 0xFFFFFFFF, and one
// changed byte must change the result.
TEST(FileChecksum, KnownVectors) {
  EXPECT_EQ(FileChecksum("abc", 3), 0xBC7DDB53u);
  EXPECT_EQ(FileChecksum("", 0), 0xFFFFFFFFu);
  EXPECT_NE(FileChecksum("abd", 3), FileChecksum("abc", 3));
}

// Commas are placed from the right, so a leading group can be short: 51200 becomes "51,200". The
// largest uint64 value has 20 digits and forms seven groups.
TEST(FormatGroupedNumber, GroupsOfThreeFromTheRight) {
  struct Case {
    uint64_t value;
    const char* text;
  } cases[] = {{0, "0"},          {999, "999"},         {1000, "1,000"},
               {51200, "51,200"}, {1234567, "1,234,567"}, {18446744073709551615ull, "18,446,744,073,709,551,615"}};
  for (const Case& c : cases) EXPECT_EQ(FormatGroupedNumber(c.value), c.text);
}

// The precondition is asserted first, so an engine already started in this process shows up as a
// failed assumption and not as wrong statuses.
TEST(EngineNotReady, OperationsReturnUninitialized) {
  ASSERT_FALSE(EngineReady());
  PROTOCOL_HANDLE handle = nullptr;
  PROTOCOL_ANALYST_CHARACTERISTICS characteristics{};
  std::strcpy(characteristics.ProtocolName, "X");
  EXPECT_EQ(PsRegisterProtocol(&handle, &characteristics), PS_NOT_INITIALIZED);
  EXPECT_EQ(PsFindProtocol(&handle, "X"), PS_NOT_INITIALIZED);
  EXPECT_EQ(PsLoadProtocolAnalysts(), PS_NOT_INITIALIZED);
}

// With no stored MainPath, startup makes the data directory under the scratch directory, sets it
// as the main path and writes it to the settings.
TEST(EngineStartup, FirstRunStoresTheDataDirectoryAsMainPath) {
  ASSERT_EQ(PsInitialize(), PS_SUCCESS);
  std::string expected = zv::test::ScratchDirectory() + "/data/zelvoran";
  EXPECT_EQ(MainPath(), expected);
  EXPECT_TRUE(std::filesystem::is_directory(expected));
  EXPECT_EQ(zv::settings::ReadString(kZelvoranKey, "MainPath"), expected);
}

// The stored path, which contains a space, is taken as it stands: startup neither creates a new
// one nor writes the setting again.
TEST(EngineStartup, AStoredMainPathIsUsedAsItStands) {
  std::string stored = zv::test::ScratchPath("moved/program data");
  ASSERT_TRUE(zv::settings::CreateKey(kZelvoranKey));
  ASSERT_TRUE(zv::settings::WriteString(kZelvoranKey, "MainPath", stored));
  ASSERT_EQ(PsInitialize(), PS_SUCCESS);
  EXPECT_EQ(MainPath(), stored);
  EXPECT_EQ(zv::settings::ReadString(kZelvoranKey, "MainPath"), stored) << "not rewritten";
}
