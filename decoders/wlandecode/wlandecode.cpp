// The wireless LAN decoder library's load entry: radiotap and 802.11.
#include "decoders/wlandecode/wlandecode.h"

// Registers "RADIOTAP" and "802.11"; the library is refused only when neither could be
// registered.
ZV_DECODER_EXPORT int PsProtocolAnalystLoad(PROTOCOL_ANALYST_HOST* host) {
  using namespace zv::wlandecode;
  zv::decoder::AttachHost(host);
  int radiotap = RegisterRadiotap();
  int wlan = RegisterWlan();
  return radiotap != PS_SUCCESS && wlan != PS_SUCCESS ? PS_FAILURE : PS_SUCCESS;
}
