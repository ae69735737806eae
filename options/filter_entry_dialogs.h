// The address filter entry dialogs as the options window uses them.
#pragma once

#include "sdk/zvsdk.h"

class QWidget;

// Opens the Ethernet or IP entry dialog, filled from *entry when modify is true.
// True on OK, with *entry replaced by the dialog's value.
bool EditEthernetFilterEntry(QWidget* parent, ZV_ETHERNET_FILTER* entry, bool modify);
bool EditIpFilterEntry(QWidget* parent, ZV_IP_FILTER* entry, bool modify);
