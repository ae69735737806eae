// A decoder library built only for the loader tests. The variant chosen at compile time
// decides what it registers, which children it names and what its load call returns.
#include <cstring>

#include "sdk/zvsdk.h"

namespace {

// One protocol to register: its name, version numbers, description and up to four child names,
// with unused child slots left nullptr.
struct TestProtocol {
  const char* name;
  WORD majorVersion;
  WORD minorVersion;
  const char* description;
  const char* children[4];
};

#if defined(ZV_TEST_VARIANT_TREE)
// Children that name ancestors, the protocol itself and a missing protocol.
constexpr TestProtocol kProtocols[] = {
    {"ETHERNET", 1, 1, "Test Ethernet", {"CHILD1", "ETHERNET", "NOSUCH", "CHILD2"}},
    {"CHILD1", 1, 1, "", {"ETHERNET", "CHILD2"}},
    {"CHILD2", 1, 1, nullptr, {"CHILD1"}},
};
// -1 means the load never reports failure; a value k makes it return PS_FAILURE right after the
// k-th protocol is registered.
constexpr int kFailAfter = -1;
#elif defined(ZV_TEST_VARIANT_DUPLICATE)
// "ethernet" collides with an already registered ETHERNET; that refusal of the first entry ends
// the load, so AFTERDUPLICATE is never registered.
constexpr TestProtocol kProtocols[] = {
    {"ethernet", 1, 1, "Second Ethernet", {}},
    {"AFTERDUPLICATE", 1, 1, "Never registered", {}},
};
constexpr int kFailAfter = -1;
#elif defined(ZV_TEST_VARIANT_FAILING)
// Registers one protocol, then reports failure.
constexpr TestProtocol kProtocols[] = {
    {"LEFTOVER", 1, 1, "Registered before failing", {}},
};
// With 1, Register<0> registers LEFTOVER, finds 0 + 1 == kFailAfter and returns PS_FAILURE.
constexpr int kFailAfter = 1;
#elif defined(ZV_TEST_VARIANT_VERSIONS)
// Minor version 0 marks the older record layout, whose description the host ignores.
constexpr TestProtocol kProtocols[] = {
    {"OLDSTYLE", 1, 0, "Ignored description", {}},
    {"NEWSTYLE", 1, 1, "New Style Protocol", {}},
};
constexpr int kFailAfter = -1;
#endif

constexpr int kCount = sizeof kProtocols / sizeof kProtocols[0];

PROTOCOL_ANALYST_HOST* gHost = nullptr;
// gHandles receives the handles the host hands out at registration; gChildren holds each
// protocol's resolved child handles after binding.
PROTOCOL_HANDLE gHandles[kCount] = {};
PROTOCOL_HANDLE gChildren[kCount][4] = {};
// Counts calls to each protocol's BindHandler; TestBindCalls reads these counts.
int gBindCalls[kCount] = {};

// One instantiation per protocol index gives each protocol its own handler with the host's
// argument-free signature.
template <int N>
int Bind() {
  ++gBindCalls[N];
  for (int i = 0; i < 4; ++i) {
    // The slot is reset before the lookup, so binding again cannot keep a handle from an earlier
    // bind.
    gChildren[N][i] = nullptr;
    if (kProtocols[N].children[i] != nullptr) gHost->PsFindProtocol(&gChildren[N][i], kProtocols[N].children[i]);
  }
  return PS_SUCCESS;
}

// Every packet is refused; these libraries only test loading and binding.
int Analyze(PROTOCOL_HANDLE, void*, const BYTE*, DWORD, void**) { return PS_INVALID_PACKET; }
int FreeContext(void*) { return PS_SUCCESS; }
int Reserved1() { return 0; }
int Reserved2(void*, void*, void*) { return 1; }

// Only the child-protocol query is answered, with as many handles as fit in outLength, stopping at
// the first unused name. For ETHERNET with room for two handles, it writes CHILD1's and its own
// and sets *used to 2 * sizeof(PROTOCOL_HANDLE). NOSUCH's slot may hold nullptr; the tree test
// expects it to be left out.
template <int N>
int Query(void*, DWORD code, const void*, DWORD, void* out, DWORD outLength, DWORD* used) {
  if (code != PA_QUERY_CHILD_PROTOCOLS) return PS_UNSUPPORTED_QUERY;
  DWORD count = 0;
  for (int i = 0; i < 4 && kProtocols[N].children[i] != nullptr; ++i) {
    if ((count + 1) * sizeof(PROTOCOL_HANDLE) > outLength) break;
    static_cast<PROTOCOL_HANDLE*>(out)[count++] = gChildren[N][i];
  }
  *used = count * sizeof(PROTOCOL_HANDLE);
  return PS_SUCCESS;
}

// Compile-time recursion over kProtocols; the if constexpr stops at kCount so no out-of-range
// index is instantiated.
template <int N>
int Register() {
  if constexpr (N >= kCount) {
    return PS_SUCCESS;
  } else {
    PROTOCOL_ANALYST_CHARACTERISTICS characteristics;
    // Zeroing leaves every field not set below empty.
    std::memset(&characteristics, 0, sizeof characteristics);
    std::strcpy(characteristics.ProtocolName, kProtocols[N].name);
    characteristics.MajorVersion = kProtocols[N].majorVersion;
    characteristics.MinorVersion = kProtocols[N].minorVersion;
    characteristics.BindHandler = Bind<N>;
    characteristics.ReservedHandler1 = Reserved1;
    characteristics.AnalyzeHandler = Analyze;
    characteristics.FreeContextHandler = FreeContext;
    characteristics.ReservedHandler2 = Reserved2;
    characteristics.QueryHandler = Query<N>;
    characteristics.Description = kProtocols[N].description;
    int status = gHost->PsRegisterProtocol(&gHandles[N], &characteristics);
    // Only a refusal of the first protocol ends the load with the host's status; later refusals
    // are ignored and registration goes on.
    if (N == 0 && status != PS_SUCCESS) return status;
    if (N + 1 == kFailAfter) return PS_FAILURE;
    return Register<N + 1>();
  }
}

}  // namespace

ZV_DECODER_EXPORT int PsProtocolAnalystLoad(PROTOCOL_ANALYST_HOST* host) {
  // The host is stored before registering because Bind and the registration calls reach it through
  // gHost.
  gHost = host;
  return Register<0>();
}

// Lets a test see how often the host called a protocol's BindHandler.
ZV_DECODER_EXPORT int TestBindCalls(int index) { return index < kCount ? gBindCalls[index] : -1; }
