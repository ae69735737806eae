/*
 * Asks the Ethernet decoder, found once by Bind, to name an EtherType through its query handler.
 */
#include "sdk/ethertype_names.h"

#include "sdk/decoder_host.h"

namespace zv::decoder {

void EthertypeNames::Bind() { ethernet_ = FindProtocol("ETHERNET"); }

const char* EthertypeNames::Name(WORD ethertype) const {
  if (ethernet_ == nullptr) return "Unknown";
  // The type goes in as two bytes, high byte first, as in the frame.
  const BYTE type[2] = {static_cast<BYTE>(ethertype >> 8), static_cast<BYTE>(ethertype)};
  const char* name = nullptr;
  DWORD used = 0;
  int status = ethernet_->QueryHandler(nullptr, PA_QUERY_ETHERTYPE_NAME, type, sizeof type, &name, sizeof name, &used);
  return status == PS_SUCCESS && name != nullptr ? name : "Unknown";
}

}  // namespace zv::decoder
