#include "engine/filter/bpf_filter.h"

namespace {

// The largest frame a compiled program is asked to look at; packets are never longer.
constexpr int kSnapshotLength = 262144;

struct DeadHandleCloser {
  void operator()(pcap_t* handle) const { pcap_close(handle); }
};

}  // namespace

BpfFilter::~BpfFilter() { pcap_freecode(&program_); }

int BpfFilter::Compile(const std::string& expression, std::unique_ptr<BpfFilter>* filter, std::string* message) {
  filter->reset();
  std::unique_ptr<pcap_t, DeadHandleCloser> handle(pcap_open_dead(DLT_EN10MB, kSnapshotLength));
  if (handle == nullptr) {
    if (message != nullptr) *message = "libpcap could not prepare a filter";
    return PS_INSUFFICIENT_MEMORY;
  }
  std::unique_ptr<BpfFilter> compiled(new BpfFilter);
  if (pcap_compile(handle.get(), &compiled->program_, expression.c_str(), 1, PCAP_NETMASK_UNKNOWN) != 0) {
    if (message != nullptr) *message = pcap_geterr(handle.get());
    compiled->program_ = bpf_program{};
    return PS_INVALID_PARAMETER;
  }
  *filter = std::move(compiled);
  return PS_SUCCESS;
}

bool BpfFilter::Matches(const ZV_CATPURE_DATA_PACKET* packet) const {
  DWORD medium = packet->Header.MediumType;
  if (medium != ZV_MEDIUM_802_3 && medium != ZV_MEDIUM_WAN) return false;
  pcap_pkthdr header{};
  header.caplen = packet->Header.CapturedLength;
  header.len = packet->Header.CapturedLength;
  return pcap_offline_filter(&program_, &header, packet->Frame) != 0;
}
