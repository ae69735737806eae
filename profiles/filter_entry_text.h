// Texts of an address filter entry as the options window lists it.
#pragma once

#include <QString>
#include <string>

#include "sdk/zvsdk.h"

// "%s(%s)" with the station's Name and its address text.
std::string FilterStationText(const ZV_NETWORK_ADDRESS& station);
// "Include" for Mode 0, else "Exclude".
QString FilterModeText(BYTE mode);
