/*
 * Runs libpcap filter expressions on packets that were already read. For each link type, a program
 * is compiled once against a dead pcap handle for that link type. Programs are cached in programs_
 * under a mutex, and a refused link type is cached as null. Compile checks the expression against
 * Ethernet only and stores that program. Matches maps the packet's medium to a link type, gets or
 * compiles that type's program, and runs pcap_offline_filter on the captured bytes.
 */
#include "engine/filter/bpf_filter.h"

#include "platform/driver/link_type_medium.h"

namespace {

// The largest frame a compiled program is asked to look at; packets are never longer.
constexpr int kSnapshotLength = 262144;

struct DeadHandleCloser {
  // Lets unique_ptr close the dead handle on every return path.
  void operator()(pcap_t* handle) const { pcap_close(handle); }
};

// libpcap's program for the expression on frames of a link type; empty with libpcap's
// message when it refuses it.
std::unique_ptr<bpf_program> CompileFor(DWORD linkType, const std::string& expression, std::string* message) {
  std::unique_ptr<pcap_t, DeadHandleCloser> handle(pcap_open_dead(DltFromLinkType(linkType), kSnapshotLength));
  if (handle == nullptr) {
    if (message != nullptr) *message = "libpcap could not prepare a filter";
    return nullptr;
  }
  auto program = std::make_unique<bpf_program>();
  if (pcap_compile(handle.get(), program.get(), expression.c_str(), 1, PCAP_NETMASK_UNKNOWN) != 0) {
    // The message is copied into the string before the handle, which owns the error text, is
    // closed.
    if (message != nullptr) *message = pcap_geterr(handle.get());
    return nullptr;
  }
  return program;
}

}  // namespace

BpfFilter::~BpfFilter() {
  for (auto& [linkType, program] : programs_) {
    // pcap_freecode frees the program's instructions; the unique_ptr then deletes the struct.
    if (program != nullptr) pcap_freecode(program.get());
  }
}

int BpfFilter::Compile(const std::string& expression, std::unique_ptr<BpfFilter>* filter, std::string* message) {
  filter->reset();
  std::unique_ptr<bpf_program> ethernet = CompileFor(kLinkTypeEthernet, expression, message);
  if (ethernet == nullptr) return PS_INVALID_PARAMETER;
  std::unique_ptr<BpfFilter> compiled(new BpfFilter(expression));
  compiled->programs_[kLinkTypeEthernet] = std::move(ethernet);
  *filter = std::move(compiled);
  return PS_SUCCESS;
}

const bpf_program* BpfFilter::ProgramFor(DWORD linkType) const {
  std::lock_guard<std::mutex> hold(lock_);
  // try_emplace stores a null entry when compiling fails, so a refused link type is never compiled
  // again.
  auto [entry, added] = programs_.try_emplace(linkType);
  if (added) entry->second = CompileFor(linkType, expression_, nullptr);
  return entry->second.get();
}

bool BpfFilter::Matches(const ZV_CATPURE_DATA_PACKET* packet) const {
  DWORD linkType = 0;
  if (!LinkTypeOfMedium(packet->Header.MediumType, &linkType)) return false;
  const bpf_program* program = ProgramFor(linkType);
  if (program == nullptr) return false;
  pcap_pkthdr header{};
  header.caplen = packet->Header.CapturedLength;
  // Only the captured length is known here, so it is given as both lengths.
  header.len = packet->Header.CapturedLength;
  return pcap_offline_filter(program, &header, packet->Frame) != 0;
}
