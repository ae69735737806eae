// The emulated driver's description files.
#include <gtest/gtest.h>

#include <ostream>

#include "platform/driver/emulated_config.h"
#include "tests/support/test_files.h"

namespace {

using zv::driver::EmulatedConfig;
using zv::driver::HardwareAddress;

// One malformed description file: name labels the test instance, text is parsed as the file body,
// and error is the exact message expected.
struct BadFile {
  const char* name;
  const char* text;
  const char* error;
};

// Makes gtest print a failing parameter as its name instead of the raw struct bytes.
void PrintTo(const BadFile& value, std::ostream* out) { *out << value.name; }

class EmulatedConfigErrors : public ::testing::TestWithParam<BadFile> {};

TEST_P(EmulatedConfigErrors, NameTheLineAndTheProblem) {
  EmulatedConfig config;
  std::string error;
  EXPECT_FALSE(zv::driver::ParseEmulatedConfig(GetParam().text, "/base", &config, &error));
  EXPECT_EQ(error, GetParam().error);
}

// Settings are interpreted by the block they follow. "medium" before any adapter is an unknown
// driver setting, and after a connection line it is an unknown connection setting. The last lambda
// names each instance after BadFile::name.
INSTANTIATE_TEST_SUITE_P(
    Cases, EmulatedConfigErrors,
    ::testing::Values(
        BadFile{"AdapterSettingBeforeAnAdapter", "medium 0\n", "line 1: unknown driver setting \"medium\" (adapter settings follow an adapter line)"},
        BadFile{"DriverModeTwo", "driver-mode 2\n", "line 1: driver-mode must be 0 or 1"},
        BadFile{"UnknownKeyword", "adapter a\n\n# note\nspeed 10\n", "line 4: unknown adapter setting \"speed\""},
        BadFile{"SameAdapterTwice", "adapter a\nadapter a\n", "line 2: adapter \"a\" twice"},
        BadFile{"ShortAddress", "adapter a\ncurrent-address 02:00:00:00:00\n", "line 2: current-address must be six hex bytes"},
        BadFile{"OddHexDigits", "adapter a\nframe 0102030\n", "line 2: frame must be hex bytes"},
        BadFile{"SeparatorInsideAByte", "adapter a\nframe 0 1\n", "line 2: frame must be hex bytes"},
        BadFile{"EmptyFrame", "adapter a\nframe\n", "line 2: frame must be hex bytes"},
        BadFile{"HugeMedium", "adapter a\nmedium 99999999999\n", "line 2: medium must be a number"},
        BadFile{"BindingWord", "adapter a\nneeds-binding maybe\n", "line 2: needs-binding must be yes or no"},
        BadFile{"OpenQuote", "adapter a\ndescription \"half\n", "line 2: unterminated quoted value"},
        BadFile{"TextAfterQuote", "adapter a\ndescription \"x\" y\n", "line 2: unterminated quoted value"},
        BadFile{"ReplayWithoutFile", "adapter a\nreplay\n", "line 2: replay needs a file"},
        BadFile{"ConnectionIdZero", "connection 0\n", "line 1: connection needs a connection id from 1 up"},
        BadFile{"SameConnectionTwice", "connection 4\nconnection 4\n", "line 2: connection 4 twice"},
        BadFile{"UnknownKind", "connection 4\nkind sctp\n", "line 2: kind must be tcp, udp or raw"},
        BadFile{"EndpointWithoutPort", "connection 4\nlocal 10.0.0.1\n",
                "line 2: local must be an IPv4 address, a colon and a port"},
        BadFile{"PortTooLarge", "connection 4\nremote 10.0.0.1:65536\n",
                "line 2: remote must be an IPv4 address, a colon and a port"},
        BadFile{"PacketWithoutDirection", "connection 4\npacket 00 01\n", "line 2: packet must begin with in or out"},
        BadFile{"DroppedNotANumber", "connection 4\ndropped many\n", "line 2: dropped must be a number"},
        BadFile{"UnknownConnectionSetting", "connection 4\nspeed 1\n", "line 2: unknown connection setting \"speed\""},
        BadFile{"AdapterSettingInAConnection", "adapter a\nconnection 4\nmedium 0\n",
                "line 3: unknown connection setting \"medium\""}),
    [](const ::testing::TestParamInfo<BadFile>& info) { return std::string(info.param.name); });

TEST(EmulatedConfig, ReadsEverySettingAndFillsDefaults) {
  const char* text =
      "# two adapters\n"
      "driver-mode 1\n"
      "sent-frames out/sent.pcap\n"
      "adapter eth-emu0\n"
      "  description \"  Emulated \\\"zero\\\"  \"\n"
      "  driver-name emunet\n"
      "  medium 3\n"
      "  permanent-address 00-11-22-33-44-55\n"
      "  current-address 66:77:88:99:aa:BB\n"
      "  needs-binding yes\n"
      "  peer eth-emu1\n"
      "  frame ff ff ff:ff-ff.ff 0800\n"
      "  replay /data/lab.pcap\n"
      "  replay lab2.pcap\n"
      "adapter eth-emu1\n";
  EmulatedConfig config;
  std::string error;
  // "/base" is the directory that relative paths in the text are resolved against.
  ASSERT_TRUE(zv::driver::ParseEmulatedConfig(text, "/base", &config, &error)) << error;
  EXPECT_EQ(config.driverMode, 1u);
  // A relative path is joined to the base: out/sent.pcap becomes /base/out/sent.pcap.
  EXPECT_EQ(config.sentFramesPath, "/base/out/sent.pcap");
  ASSERT_EQ(config.adapters.size(), 2u);
  const zv::driver::EmulatedAdapter& first = config.adapters[0];
  // The quoted value keeps its leading and trailing spaces and turns each \" into a plain quote.
  EXPECT_EQ(first.facts.description, "  Emulated \"zero\"  ");
  EXPECT_EQ(first.facts.driverName, "emunet");
  EXPECT_EQ(first.facts.deviceName, "eth-emu0");
  EXPECT_EQ(first.medium, 3u);
  // Addresses accept either dashes or colons between bytes, and hex digits in either case.
  EXPECT_EQ(first.permanentAddress, (HardwareAddress{0x00, 0x11, 0x22, 0x33, 0x44, 0x55}));
  EXPECT_EQ(first.currentAddress, (HardwareAddress{0x66, 0x77, 0x88, 0x99, 0xaa, 0xbb}));
  EXPECT_TRUE(first.needsBinding);
  EXPECT_EQ(first.peer, "eth-emu1");
  ASSERT_EQ(first.sources.size(), 3u);
  // Frame bytes may be separated by spaces, colons, dashes or dots, or written together as digit
  // pairs: "0800" gives 08 00.
  EXPECT_EQ(first.sources[0].frame, (std::vector<uint8_t>{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x08, 0x00}));
  // Each frame and replay line becomes a source, in file order. The absolute replay path is kept
  // as written, the relative one is put under /base.
  EXPECT_EQ(first.sources[1].replayPath, "/data/lab.pcap");
  EXPECT_EQ(first.sources[2].replayPath, "/base/lab2.pcap");

  // An adapter line with no settings takes the defaults: its name as description, driver name
  // "emulated", medium 0, permanent address equal to the current one, and no binding needed.
  const zv::driver::EmulatedAdapter& second = config.adapters[1];
  EXPECT_EQ(second.facts.description, "eth-emu1");
  EXPECT_EQ(second.facts.driverName, "emulated");
  EXPECT_EQ(second.medium, 0u);
  EXPECT_EQ(second.currentAddress, (HardwareAddress{0x02, 0x5a, 0x56, 0x00, 0x00, 0x02}));
  EXPECT_EQ(second.permanentAddress, second.currentAddress);
  EXPECT_FALSE(second.needsBinding);
}

TEST(EmulatedConfig, LoadingChecksTheFileAndItsReplayFiles) {
  EmulatedConfig config;
  std::string error;
  // An unreadable file is reported by its path alone.
  EXPECT_FALSE(zv::driver::LoadEmulatedConfig("/nonexistent/driver.conf", &config, &error));
  EXPECT_EQ(error, "cannot read \"/nonexistent/driver.conf\"");

  zv::test::WriteText(zv::test::ScratchPath("not-a-capture.pcap"), "plain text\n");
  std::string path = zv::test::ScratchPath("replaying.conf");
  zv::test::WriteText(path, "adapter emu0\nreplay not-a-capture.pcap\n");
  // Replay files are opened at load time. A file that is not a capture fails the load with an
  // error that starts with its full path.
  EXPECT_FALSE(zv::driver::LoadEmulatedConfig(path, &config, &error));
  EXPECT_EQ(error.rfind("replay file \"" + zv::test::ScratchPath("not-a-capture.pcap") + "\": ", 0), 0u) << error;

  zv::test::WriteText(path, "adapter emu0\nframe 00 11\nbogus\n");
  EXPECT_FALSE(zv::driver::LoadEmulatedConfig(path, &config, &error));
  // When loading a file, parse errors are prefixed with the file's path ahead of the line number.
  EXPECT_EQ(error, path + ": line 3: unknown adapter setting \"bogus\"");
}

TEST(EmulatedConfig, TheDocumentedExampleLoads) {
  EmulatedConfig config;
  std::string error;
  // Both example files, named by build macros, must load, with the adapter and connection counts
  // they are expected to hold.
  ASSERT_TRUE(zv::driver::LoadEmulatedConfig(ZV_EXAMPLE_DRIVER_FILE, &config, &error)) << error;
  EXPECT_EQ(config.adapters.size(), 2u);
  ASSERT_TRUE(zv::driver::LoadEmulatedConfig(ZV_CONNECTIONS_EXAMPLE_FILE, &config, &error)) << error;
  EXPECT_EQ(config.connections.size(), 3u);
  EXPECT_EQ(config.connections[0].packets.size(), 2u);
}

}  // namespace
