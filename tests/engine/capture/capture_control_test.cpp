// Starting and stopping capture, opening adapters, binding them in driver mode 1, and the
// statuses of every operation while the engine or the driver is not there.
#include <gtest/gtest.h>

#include <ostream>

#include <cstring>
#include <functional>

#include "engine/addressbook/address_book.h"
#include "engine/capture/adapter_enumeration.h"
#include "engine/capture/adapter_open.h"
#include "engine/capture/capture_control.h"
#include "engine/capture/capture_instances.h"
#include "engine/capture/device_control.h"
#include "engine/capture/driver_connection.h"
#include "engine/capture/open_adapters.h"
#include "engine/capture/send_packet.h"
#include "engine/core/engine_state.h"
#include "engine/dissection/decoder_loader.h"
#include "engine/dissection/protocol_registry.h"
#include "platform/driver/driver_observation.h"
#include "platform/driver/driver_requests.h"
#include "tests/engine/capture/emulated_engine_fixture.h"
#include "tests/engine/capture/packet_collector.h"

namespace {

using zv::driver::LoggedRequest;

// A named engine call that returns its status, so a table of calls can be checked in a loop and
// each failure names its call.
struct EngineOperation {
  const char* name;
  std::function<int()> run;
};

// Calls that need an open driver. info and list are static so the capture-less lambdas can reach
// them and they outlive every returned table.
std::vector<EngineOperation> DriverOperations() {
  static ZV_ADAPTER_INFO info = AdapterInfo("emu0");
  static std::vector<ZV_ADAPTER_INFO> list;
  return {
      {"PsQueryDriverMode", [] { return PsQueryDriverMode(); }},
      {"PsEnumerateAdapters", [] { return PsEnumerateAdapters(list); }},
      {"PsStartCapture", [] { return PsStartCapture(list); }},
      {"PsStopCapture", [] { return PsStopCapture(); }},
      {"PsIsCapturing", [] { return PsIsCapturing(); }},
      {"PsOpenAdapter", [] { ZV_ADAPTER_OPEN_BLOCK* block = nullptr; return PsOpenAdapter(info, &block); }},
      {"PsCloseAdapter", [] { return PsCloseAdapter(nullptr); }},
      {"PsGetAdapterDevice", [] { return PsGetAdapterDevice("emu0", nullptr); }},
      {"PsBindAdapter", [] { return PsBindAdapter("emu0"); }},
      {"PsUnbindAdapter", [] { return PsUnbindAdapter("emu0"); }},
  };
}

// Declared first so that, when every test shares one process, it runs before any start-up.
TEST(CaptureWithoutEngine, EveryOperationReportsUninitialized) {
  if (EngineReady()) GTEST_SKIP() << "the engine was started by an earlier test in this process";
  std::vector<EngineOperation> operations = DriverOperations();
  // A listener that takes every packet and does nothing; only its address is passed on.
  ZV_CAPTURE_LISTENER listener{[](void*, ZV_CATPURE_DATA_PACKET*) { return 0; }, 0};
  ZV_CAPTURE_INSTANCE* instance = nullptr;
  ZV_SEND_PACKET frame{};
  // These calls are added only here: the closed-driver test below does not expect
  // PS_NOT_INITIALIZED from them.
  operations.insert(operations.end(), {
      {"PsOpenDriver", [] { return PsOpenDriver(); }},
      {"PsCloseDriver", [] { return PsCloseDriver(); }},
      {"PsSelectAdapters", [] { return PsSelectAdapters({}); }},
      {"PsRegisterPacketListener", [&] { return PsRegisterPacketListener(&listener, nullptr, &instance); }},
      {"PsUnregisterPacketListener", [] { return PsUnregisterPacketListener(nullptr); }},
      {"PsDeliverPacket", [] { return PsDeliverPacket(nullptr); }},
      {"PsSetCaptureMode", [] { return PsSetCaptureMode(1); }},
      {"PsSetAdapterCaptureMode", [] { return PsSetAdapterCaptureMode(nullptr, 1); }},
      {"PsSendPacket", [&] { return PsSendPacket(&frame); }},
  });
  for (const EngineOperation& operation : operations) EXPECT_EQ(operation.run(), PS_NOT_INITIALIZED) << operation.name;
}

// Closing the driver after a successful start puts every call in DriverOperations back to
// PS_NOT_INITIALIZED, PsIsCapturing and PsQueryDriverMode included.
TEST_F(EmulatedEngineTest, OperationsThatNeedTheDriverReportUninitializedWhileItIsClosed) {
  ASSERT_EQ(StartDriver("adapter emu0\n"), PS_SUCCESS);
  ASSERT_EQ(PsCloseDriver(), PS_SUCCESS);
  for (const EngineOperation& operation : DriverOperations()) {
    EXPECT_EQ(operation.run(), PS_NOT_INITIALIZED) << operation.name;
  }
}

TEST_F(EmulatedEngineTest, DriverThatCannotStartDoesNotOpen) {
  // With this script the emulated driver does not start, so start-up reports PS_CANNOT_OPEN_DRIVER
  // and the handle stays invalid.
  EXPECT_EQ(StartDriver("adapter emu0\nmedium many\n"), PS_CANNOT_OPEN_DRIVER);
  EXPECT_EQ(DriverHandle(), zv::driver::kInvalidDevice);
  // After the driver state is reset, PsOpenDriver with ZELVORAN_DRIVER set to this value also
  // fails with PS_CANNOT_OPEN_DRIVER.
  setenv("ZELVORAN_DRIVER", "simulated:x", 1);
  zv::driver::ResetDriverForTesting();
  EXPECT_EQ(PsOpenDriver(), PS_CANNOT_OPEN_DRIVER);
}

// Two adapters, where only emu0 has a scripted frame, so capture tests can wait for a packet from
// it.
const char* const kTwoAdapters =
    "adapter emu0\n"
    "description \"Emulated Ethernet 0\"\n"
    "frame ffffffffffff 025a56000001 88b5 01\n"
    "adapter emu1\n"
    "description \"Emulated Ethernet 1\"\n";

// Start is refused because nothing was selected. PsIsCapturing returns PS_SUCCESS when capture is
// not running and PS_CAPTURE_RUNNING while it is.
TEST_F(EmulatedEngineTest, StartingWithoutSelectionFails) {
  ASSERT_EQ(StartDriver(kTwoAdapters), PS_SUCCESS);
  EXPECT_EQ(PsStartCapture(failures_), PS_NO_ADAPTER_SELECTED);
  EXPECT_EQ(PsIsCapturing(), PS_SUCCESS);
}

// Capture still runs when one selected adapter cannot open: the failure list gets an exact copy of
// the unknown entry, and packets arrive from emu0.
TEST_F(EmulatedEngineTest, AnUnknownAdapterFailsAndTheOtherIsCaptured) {
  ASSERT_EQ(StartDriver(kTwoAdapters), PS_SUCCESS);
  PacketCollector collector;
  ASSERT_EQ(collector.Register(), PS_SUCCESS);
  ZV_ADAPTER_INFO unknown = AdapterInfo("nosuch0", "Missing adapter");
  EXPECT_EQ(StartCapture({unknown, AdapterInfo("emu0", "Emulated Ethernet 0")}), PS_SUCCESS);
  ASSERT_EQ(failures_.size(), 1u);
  EXPECT_EQ(std::memcmp(&failures_[0], &unknown, sizeof unknown), 0);
  EXPECT_EQ(PsIsCapturing(), PS_CAPTURE_RUNNING);
  ASSERT_TRUE(collector.WaitFor(1));
  EXPECT_EQ(collector.Packets()[0]->Adapter->DeviceName, "emu0");
}

// A second start while running returns PS_CAPTURE_RUNNING. It opens nothing new and leaves the
// failure list with its one planted entry.
TEST_F(EmulatedEngineTest, StartingAgainWhileRunningChangesNothing) {
  ASSERT_EQ(StartDriver(kTwoAdapters), PS_SUCCESS);
  ASSERT_EQ(StartCapture({AdapterInfo("emu0")}), PS_SUCCESS);
  std::vector<ZV_ADAPTER_OPEN_BLOCK*> open = OpenAdapters();
  failures_.push_back(AdapterInfo("untouched"));
  EXPECT_EQ(PsStartCapture(failures_), PS_CAPTURE_RUNNING);
  EXPECT_EQ(OpenAdapters(), open);
  EXPECT_EQ(failures_.size(), 1u);
}

// When every selected adapter fails, start returns PS_FAILURE, lists both adapters as failures and
// does not start capture.
TEST_F(EmulatedEngineTest, NoAdapterOpeningFails) {
  ASSERT_EQ(StartDriver(kTwoAdapters), PS_SUCCESS);
  EXPECT_EQ(StartCapture({AdapterInfo("ghost0"), AdapterInfo("ghost1")}), PS_FAILURE);
  EXPECT_EQ(failures_.size(), 2u);
  EXPECT_EQ(PsIsCapturing(), PS_SUCCESS);
}

// Stopping with nothing open still succeeds. Each open adapter has one capture-mode record at the
// driver, cleared when stop closes its device. A later PsStartCapture reopens both adapters from
// the selection kept since the first start.
TEST_F(EmulatedEngineTest, StoppingClosesTheAdaptersAndCanStartAgain) {
  ASSERT_EQ(StartDriver(kTwoAdapters), PS_SUCCESS);
  EXPECT_EQ(PsStopCapture(), PS_SUCCESS) << "nothing open";
  ASSERT_EQ(StartCapture({AdapterInfo("emu0"), AdapterInfo("emu1")}), PS_SUCCESS);
  EXPECT_EQ(zv::driver::EmulatedCaptureModes("emu0").size(), 1u);
  EXPECT_EQ(PsStopCapture(), PS_SUCCESS);
  EXPECT_EQ(PsIsCapturing(), PS_SUCCESS);
  EXPECT_TRUE(OpenAdapters().empty());
  EXPECT_TRUE(zv::driver::EmulatedCaptureModes("emu0").empty()) << "the adapter's device is closed";
  EXPECT_EQ(PsStartCapture(failures_), PS_SUCCESS);
  EXPECT_EQ(OpenAdapters().size(), 2u);
}

// Opening one adapter: its block, medium and addresses.
struct OpenCase {
  const char* name;
  const char* medium;
  DWORD expectedMedium;
  DWORD permanentId;  // 0: no address asked
};

void PrintTo(const OpenCase& value, std::ostream* out) { *out << value.name; }

class AdapterOpening : public EmulatedEngineTest, public ::testing::WithParamInterface<OpenCase> {};

// Open asks for adapter addresses only for media 0 and 3. Each request's input starts with a DWORD
// id, and the current address uses the permanent id plus one, e.g. 0x01010101 then 0x01010102 for
// medium 0.
TEST_P(AdapterOpening, TakesMediumAndAddressesFromTheDriver) {
  const OpenCase& c = GetParam();
  ASSERT_EQ(StartDriver(std::string("adapter emu0\ndescription \"Emulated Ethernet 0\"\nmedium ") + c.medium +
                        "\npermanent-address 02:00:00:00:00:a0\ncurrent-address 02:00:00:00:00:a1\n"),
            PS_SUCCESS);
  size_t bookBefore = AddressBook().size();
  zv::driver::ClearEmulatedRequestLog();
  ZV_ADAPTER_OPEN_BLOCK* block = nullptr;
  ASSERT_EQ(PsOpenAdapter(AdapterInfo("emu0", "Emulated Ethernet 0"), &block), PS_SUCCESS);
  // A fresh block is open, has a read buffer of the fixed size, and is held only by the caller's
  // reference.
  EXPECT_EQ(block->Open, 1);
  EXPECT_EQ(block->Medium, c.expectedMedium);
  EXPECT_EQ(block->ReadBuffer.size(), kAdapterReadBufferSize);
  EXPECT_EQ(block->ReferenceCount.load(), 1);

  std::vector<DWORD> askedIds;
  for (const LoggedRequest& request : zv::driver::EmulatedRequestLog()) {
    if (request.code != zv::driver::kRequestAdapterAddress) continue;
    DWORD id = 0;
    std::memcpy(&id, request.input.data(), sizeof id);
    askedIds.push_back(id);
  }
  if (c.permanentId == 0) {
    EXPECT_TRUE(askedIds.empty());
    EXPECT_EQ(block->PermanentAddress.AddressType, ZV_ADDRESS_NONE);
    EXPECT_EQ(AddressBook().size(), bookBefore);
  } else {
    EXPECT_EQ(askedIds, (std::vector<DWORD>{c.permanentId, c.permanentId + 1}));
    const BYTE permanent[6] = {2, 0, 0, 0, 0, 0xa0};
    const BYTE current[6] = {2, 0, 0, 0, 0, 0xa1};
    // The permanent address is recorded with flags 3 and the current one with flags 0, both named
    // Local Address with the adapter's description. Only the permanent one is appended to the
    // address book.
    ZV_NETWORK_ADDRESS expectedPermanent =
        MakeNetworkAddress(ZV_ADDRESS_MAC, 3, permanent, "Local Address", "Emulated Ethernet 0");
    ZV_NETWORK_ADDRESS expectedCurrent =
        MakeNetworkAddress(ZV_ADDRESS_MAC, 0, current, "Local Address", "Emulated Ethernet 0");
    EXPECT_EQ(std::memcmp(&block->PermanentAddress, &expectedPermanent, sizeof expectedPermanent), 0);
    EXPECT_EQ(std::memcmp(&block->CurrentAddress, &expectedCurrent, sizeof expectedCurrent), 0);
    ASSERT_EQ(AddressBook().size(), bookBefore + 1);
    EXPECT_EQ(std::memcmp(&AddressBook().back(), &block->PermanentAddress, sizeof(ZV_NETWORK_ADDRESS)), 0);
  }
  EXPECT_EQ(PsCloseAdapter(block), PS_SUCCESS);  // releases the engine's reference: the block is gone
}

INSTANTIATE_TEST_SUITE_P(Media, AdapterOpening,
                         ::testing::Values(OpenCase{"Ethernet", "0", 0, 0x01010101}, OpenCase{"WideArea", "3", 3, 0x04010101},
                                           OpenCase{"OtherMedium", "7", 7, 0}),
                         [](const ::testing::TestParamInfo<OpenCase>& info) { return std::string(info.param.name); });

// Open appends an entry every time and close removes none, so opening emu0 twice adds two
// identical local entries.
TEST_F(EmulatedEngineTest, EveryOpenAddsOneMoreLocalAddress) {
  ASSERT_EQ(StartDriver(kTwoAdapters), PS_SUCCESS);
  size_t bookBefore = AddressBook().size();
  for (int round = 0; round < 2; ++round) {
    ZV_ADAPTER_OPEN_BLOCK* block = nullptr;
    ASSERT_EQ(PsOpenAdapter(AdapterInfo("emu0"), &block), PS_SUCCESS);
    PsCloseAdapter(block);
  }
  EXPECT_EQ(AddressBook().size(), bookBefore + 2);
}

// Driver mode 1: adapters that need binding are bound on open and unbound on close.
std::vector<std::pair<std::string, DWORD>> MainDeviceRequests() {
  std::vector<std::pair<std::string, DWORD>> requests;
  for (const LoggedRequest& request : zv::driver::EmulatedRequestLog()) {
    if (request.device != zv::driver::kMainDeviceName || request.input.empty()) continue;
    std::string name(request.input.begin(), request.input.end());
    requests.emplace_back(name.c_str(), request.code);
  }
  return requests;
}

// Start opens emu0, which needs binding, with a device lookup, a bind and a second lookup, and
// opens emu1 with one lookup. Stop sends a lookup and an unbind for both adapters.
TEST_F(EmulatedEngineTest, DriverModeOneBindsOnOpenAndUnbindsOnClose) {
  ASSERT_EQ(StartDriver("driver-mode 1\nadapter emu0\nneeds-binding yes\nadapter emu1\n"), PS_SUCCESS);
  EXPECT_EQ(DriverMode(), 1);
  zv::driver::ClearEmulatedRequestLog();
  ASSERT_EQ(StartCapture({AdapterInfo("emu0"), AdapterInfo("emu1")}), PS_SUCCESS);
  EXPECT_TRUE(failures_.empty());
  EXPECT_TRUE(zv::driver::EmulatedAdapterBound("emu0"));
  using Request = std::pair<std::string, DWORD>;
  EXPECT_EQ(MainDeviceRequests(), (std::vector<Request>{{"emu0", zv::driver::kRequestAdapterDevice},
                                                        {"emu0", zv::driver::kRequestBindAdapter},
                                                        {"emu0", zv::driver::kRequestAdapterDevice},
                                                        {"emu1", zv::driver::kRequestAdapterDevice}}));

  zv::driver::ClearEmulatedRequestLog();
  ASSERT_EQ(PsStopCapture(), PS_SUCCESS);
  EXPECT_FALSE(zv::driver::EmulatedAdapterBound("emu0"));
  EXPECT_EQ(MainDeviceRequests(), (std::vector<Request>{{"emu0", zv::driver::kRequestAdapterDevice},
                                                        {"emu0", zv::driver::kRequestUnbindAdapter},
                                                        {"emu1", zv::driver::kRequestAdapterDevice},
                                                        {"emu1", zv::driver::kRequestUnbindAdapter}}));
}

// In driver mode 0 no bind is attempted, so an adapter that needs binding is refused and the out
// pointer stays null.
TEST_F(EmulatedEngineTest, AdapterNeedingBindingIsNotBoundInDriverModeZero) {
  ASSERT_EQ(StartDriver("adapter emu0\nneeds-binding yes\n"), PS_SUCCESS);
  ZV_ADAPTER_OPEN_BLOCK* block = nullptr;
  EXPECT_EQ(PsOpenAdapter(AdapterInfo("emu0"), &block), PS_DRIVER_REFUSED);
  EXPECT_FALSE(zv::driver::EmulatedAdapterBound("emu0"));
  EXPECT_EQ(block, nullptr);
}

// In mode 1 an adapter the driver does not know is refused both when opened and when bound
// directly, while a known adapter binds.
TEST_F(EmulatedEngineTest, DriverModeOneReportsARefusedBind) {
  ASSERT_EQ(StartDriver("driver-mode 1\nadapter emu0\n"), PS_SUCCESS);
  ZV_ADAPTER_OPEN_BLOCK* block = nullptr;
  EXPECT_EQ(PsOpenAdapter(AdapterInfo("ghost0"), &block), PS_DRIVER_REFUSED);
  EXPECT_EQ(PsBindAdapter("ghost0"), PS_DRIVER_REFUSED);
  EXPECT_EQ(PsBindAdapter("emu0"), PS_SUCCESS);
}

// Needs the Ethernet decoder plugin. Its filter requests pass through the engine to the driver,
// which keeps the last input for each control code so the bytes can be compared.
TEST_F(EmulatedEngineTest, DeviceRequestsFromDecodersReachTheDriver) {
  ASSERT_EQ(StartDriver(kTwoAdapters), PS_SUCCESS);
  ASSERT_EQ(PsLoadProtocolAnalysts(), PS_SUCCESS);
  PROTOCOL_HANDLE ethernet = nullptr;
  ASSERT_EQ(PsFindProtocol(&ethernet, "ETHERNET"), PS_SUCCESS) << "ethdecode must be built into ../plugin/";
  // Two filter records filled with the same byte; the driver must receive exactly these bytes.
  std::vector<BYTE> table(2 * sizeof(ZV_ETHERNET_FILTER), 0x5a);
  DWORD used = 0;
  ASSERT_EQ(ethernet->QueryHandler(nullptr, PA_QUERY_SET_FILTER_TABLE, table.data(), static_cast<DWORD>(table.size()),
                                   nullptr, 0, &used),
            PS_SUCCESS);
  EXPECT_EQ(zv::driver::KeptFilterRequest(ZV_IOCTL_ETHERNET_FILTER_TABLE), table);
  DWORD on = 1;
  ASSERT_EQ(ethernet->QueryHandler(nullptr, PA_QUERY_SET_FILTER_ENABLE, &on, sizeof on, nullptr, 0, &used), PS_SUCCESS);
  // The enable flag arrives as the four bytes of the DWORD 1.
  EXPECT_EQ(zv::driver::KeptFilterRequest(ZV_IOCTL_ETHERNET_FILTER_ENABLE), (std::vector<uint8_t>{1, 0, 0, 0}));
}

TEST_F(EmulatedEngineTest, DeviceRequestRecordsAreCheckedAndAnswered) {
  ASSERT_EQ(StartDriver(kTwoAdapters), PS_SUCCESS);
  BYTE mode[4] = {0xff, 0xff, 0xff, 0xff};
  // The result fields start at 99, so the test can see the engine overwrite them.
  ZV_DEVICE_REQUEST request{sizeof(ZV_DEVICE_REQUEST), nullptr, 0, mode, sizeof mode, 99, 0x80001c10, 99};
  EXPECT_EQ(PsDeviceIoControl(&request), PS_SUCCESS);
  // For this code the driver reports success in Result and writes four zero bytes over the
  // all-ones buffer.
  EXPECT_EQ(request.Result, 1u);
  EXPECT_EQ(request.BytesReturned, 4u);
  EXPECT_EQ(std::vector<BYTE>(mode, mode + 4), (std::vector<BYTE>{0, 0, 0, 0}));

  // An unknown code still returns PS_SUCCESS from the call itself; the refusal shows only in
  // Result and BytesReturned.
  request.IoControlCode = 0x80001234;
  EXPECT_EQ(PsDeviceIoControl(&request), PS_SUCCESS);
  EXPECT_EQ(request.Result, 0u) << "the driver refuses a code it does not know";
  EXPECT_EQ(request.BytesReturned, 0u);

  // A Size other than sizeof(ZV_DEVICE_REQUEST) and a null request are both rejected with
  // PS_FAILURE.
  request.Size = 32;
  EXPECT_EQ(PsDeviceIoControl(&request), PS_FAILURE);
  EXPECT_EQ(PsDeviceIoControl(nullptr), PS_FAILURE);
  // Size is restored first, so the last status comes from the closed driver rather than from the
  // size check.
  request.Size = sizeof request;
  PsCloseDriver();
  EXPECT_EQ(PsDeviceIoControl(&request), PS_NOT_INITIALIZED);
}

}  // namespace
