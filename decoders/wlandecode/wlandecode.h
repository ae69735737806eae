// The wireless LAN decoder library: "RADIOTAP" (the radiotap capture header) and
// "802.11" (IEEE Std 802.11-2020 clause 9, the MAC frame), each the root of its link
// type's medium; 802.11 data frames hand their LLC header to the Ethernet library's "LLC",
// so IP inside Wi-Fi decodes as it does inside Ethernet.
#pragma once

#include "sdk/decoder.h"

namespace zv::wlandecode {

int RegisterRadiotap();
int RegisterWlan();

}  // namespace zv::wlandecode
