/*
 * Registers in-process protocols with the host, keeping each one's traits, handle, resolved
 * children and filter state in a static table indexed like the traits list. The host's handlers
 * carry no per-protocol pointer, so Bind, Analyze and Query are instantiated once per slot index
 * N, for 32 slots, and each finds its entry by N. RegisterTestProtocols must run before any
 * handler: it refills the table, registers every protocol, binds them (resolving child names to
 * handles) and builds the protocol tree. Filter-table queries read and write the same
 * TestFilterState that FindFilterState hands to tests.
 */
#include "tests/engine/profiles/test_protocols.h"

#include <array>
#include <cstring>
#include <utility>

#include "engine/dissection/analysis_host.h"
#include "engine/dissection/protocol_registry.h"

namespace zv::test {

namespace {

// Handlers exist for only 32 slots, so RegisterTestProtocols refuses a longer list.
constexpr int kMaxProtocols = 32;

struct TestProtocol {
  TestProtocolTraits traits;
  PROTOCOL_HANDLE handle = nullptr;
  std::vector<PROTOCOL_HANDLE> children;
  TestFilterState filter;
};

// A function-local static, so the table exists before the first registration uses it.
std::vector<TestProtocol>& Protocols() {
  static std::vector<TestProtocol> protocols;
  return protocols;
}

template <int N>
int Bind() {
  TestProtocol& protocol = Protocols()[N];
  // Cleared first, so binding again does not append the children twice.
  protocol.children.clear();
  for (const std::string& name : protocol.traits.children) {
    PROTOCOL_HANDLE child = nullptr;
    PsFindProtocol(&child, name.c_str());
    protocol.children.push_back(child);
  }
  return PS_SUCCESS;
}

int AnswerChildren(const TestProtocol& protocol, void* out, DWORD outLength, DWORD* used) {
  // Copies only as many whole handles as fit in the buffer; the rest are dropped and the query
  // still succeeds. For example, with 8-byte handles an outLength of 20 takes 2, and *used becomes
  // 16.
  DWORD count = std::min<DWORD>(static_cast<DWORD>(protocol.children.size()), outLength / sizeof(PROTOCOL_HANDLE));
  if (count != 0) std::memcpy(out, protocol.children.data(), count * sizeof(PROTOCOL_HANDLE));
  *used = count * sizeof(PROTOCOL_HANDLE);
  return PS_SUCCESS;
}

int AnswerFilterQuery(TestFilterState& filter, DWORD code, const void* in, DWORD inLength, void* out, DWORD outLength,
                      DWORD* used) {
  constexpr DWORD kEntry = sizeof(ZV_ETHERNET_FILTER);
  switch (code) {
    case PA_QUERY_RESERVED: return PS_SUCCESS;
    case PA_QUERY_SET_FILTER_TABLE:
      // Only whole entries are taken, so trailing bytes short of one ZV_ETHERNET_FILTER are
      // ignored. An empty input empties the table.
      filter.table.resize(inLength / kEntry);
      if (!filter.table.empty()) std::memcpy(filter.table.data(), in, filter.table.size() * kEntry);
      return PS_SUCCESS;
    case PA_QUERY_GET_FILTER_TABLE: {
      // *used always reports the full table size. An outLength of 0 is a size probe that succeeds
      // without copying; a buffer that is too short fails with the size still reported.
      DWORD size = static_cast<DWORD>(filter.table.size() * kEntry);
      *used = size;
      if (outLength == 0) return PS_SUCCESS;
      if (outLength < size) return PS_BUFFER_TOO_SMALL;
      if (size != 0) std::memcpy(out, filter.table.data(), size);
      return PS_SUCCESS;
    }
    case PA_QUERY_SET_FILTER_ENABLE:
      if (inLength < 4) return PS_INVALID_PARAMETER;
      // Any nonzero DWORD stores 1.
      filter.enabled = *static_cast<const DWORD*>(in) != 0 ? 1 : 0;
      return PS_SUCCESS;
    case PA_QUERY_GET_FILTER_ENABLE:
      if (outLength < 4) return PS_INVALID_PARAMETER;
      *static_cast<DWORD*>(out) = filter.enabled;
      *used = 4;
      return PS_SUCCESS;
    default: return PS_UNSUPPORTED_QUERY;
  }
}

template <int N>
int Query(void*, DWORD code, const void* in, DWORD inLength, void* out, DWORD outLength, DWORD* used) {
  TestProtocol& protocol = Protocols()[N];
  // Children are answered for every protocol. Summary and frame filtering are answered only by
  // decoding protocols, and the summary reply is the configured summaryStatus. Everything else
  // goes to the filter table, if the protocol keeps one.
  if (code == PA_QUERY_CHILD_PROTOCOLS) return AnswerChildren(protocol, out, outLength, used);
  if (code == PA_QUERY_SUMMARY && protocol.traits.decodesFrames) return protocol.traits.summaryStatus;
  if (code == PA_QUERY_FILTER_PACKET && protocol.traits.decodesFrames) return PS_SUCCESS;
  if (protocol.traits.keepsFilterTable) return AnswerFilterQuery(protocol.filter, code, in, inLength, out, outLength, used);
  return PS_UNSUPPORTED_QUERY;
}

constexpr DWORD kHeaderLength = 14;

template <int N>
int Analyze(PROTOCOL_HANDLE, void*, const BYTE*, DWORD length, void** context) {
  const TestProtocol& protocol = Protocols()[N];
  // Protocols that don't decode, and frames shorter than the 14-byte header, get no context.
  if (!protocol.traits.decodesFrames || length < kHeaderLength) return PS_INVALID_PACKET;
  *context = new ZV_CONTEXT_HEAD{};
  return PsAddProtocolPath(protocol.handle, kHeaderLength);
}

int FreeContext(void* context) {
  delete static_cast<ZV_CONTEXT_HEAD*>(context);
  return PS_SUCCESS;
}

struct EntryPoints {
  PS_BIND_HANDLER bind;
  PS_ANALYZE_HANDLER analyze;
  PS_QUERY_HANDLER query;
};

template <int... N>
constexpr std::array<EntryPoints, sizeof...(N)> MakeEntryPoints(std::integer_sequence<int, N...>) {
  // Expands to one entry per slot 0 to 31, each with that slot's three handler instantiations.
  return {EntryPoints{Bind<N>, Analyze<N>, Query<N>}...};
}
constexpr auto kEntryPoints = MakeEntryPoints(std::make_integer_sequence<int, kMaxProtocols>());

}  // namespace

std::vector<TestProtocolTraits> DeliveredProtocolTraits() {
  return {
      {"ETHERNET", {"IP", "PPPoE SS", "PPPoE DS", "ARP", "RARP", "LLC", "LCP", "PAP", "IPCP", "IPX"}, true},
      {"LLC", {"SNAP", "IPX", "BPDU"}},
      {"SNAP", {"IP"}},
      {"BPDU", {}},
      {"PPPoE SS", {"LCP", "PAP", "IPCP", "IP"}},
      {"PPPoE DS", {}},
      {"LCP", {}},
      {"PAP", {}},
      {"IPCP", {}},
      {"IP", {"TCP", "UDP", "ICMP", "IGMP"}, true},
      {"TCP", {"HTTP", "FTP", "FTP-DATA", "SMTP", "POP3", "WINS"}},
      {"UDP", {"HTTP", "FTP", "FTP-DATA", "SMTP", "POP3", "DNS", "WINS"}},
      {"ICMP", {}},
      {"IGMP", {}},
      {"POP3", {}},
      {"SMTP", {}},
      {"WINS", {}},
      {"DNS", {}},
  };
}

std::string RegisterTestProtocols(const std::vector<TestProtocolTraits>& traits) {
  // Returns the name of the first protocol without a slot, the 33rd, before the table is touched.
  if (traits.size() > static_cast<size_t>(kMaxProtocols)) return traits[kMaxProtocols].name;
  Protocols().clear();
  // Reserving keeps entries from moving during the pushes, so the handle address passed for
  // registration stays inside its entry.
  Protocols().reserve(traits.size());
  for (size_t i = 0; i < traits.size(); ++i) {
    Protocols().push_back(TestProtocol{traits[i], nullptr, {}, {}});
    PROTOCOL_ANALYST_CHARACTERISTICS characteristics{};
    // Copies at most one byte less than the field, so the zeroed struct keeps a terminator.
    std::strncpy(characteristics.ProtocolName, traits[i].name.c_str(), sizeof characteristics.ProtocolName - 1);
    characteristics.MajorVersion = 1;
    characteristics.MinorVersion = 1;
    characteristics.BindHandler = kEntryPoints[i].bind;
    characteristics.AnalyzeHandler = kEntryPoints[i].analyze;
    characteristics.FreeContextHandler = FreeContext;
    characteristics.QueryHandler = kEntryPoints[i].query;
    // Stops at the first failure. Earlier protocols stay registered, and binding and the tree
    // build are skipped.
    if (PsRegisterProtocol(&Protocols()[i].handle, &characteristics) != PS_SUCCESS) return traits[i].name;
  }
  // Binding comes only after every protocol is registered, so all child names can be found.
  PsBindProtocols();
  PsBuildProtocolTree();
  return "";
}

TestFilterState* FindFilterState(const std::string& name) {
  for (TestProtocol& protocol : Protocols()) {
    // A protocol without a filter table gives null even when its name matches.
    if (protocol.traits.name == name && protocol.traits.keepsFilterTable) return &protocol.filter;
  }
  return nullptr;
}

}  // namespace zv::test
