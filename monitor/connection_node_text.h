// The texts and images of connections in the connection windows' trees.
#pragma once

#include <QString>

#include "platform/driver/connection_records.h"

// Images of the connection trees' image list.
enum ConnectionImage : int {
  kNoConnectionImage = -1,
  kTcpGroupImage = 0,
  kUdpGroupImage = 1,
  kTcpConnectionImage = 2,
  kEndpointImage = 3,
};

// The connection monitor's node text of an entry: "%s: Local: %s Remote %s Send %s Receive
// %s" for a TCP connection, "LISTENING: Local: %s" for a listener, "BINDING: Local: ..."
// for UDP, "Local: %s Send %s Receive %s" for a raw endpoint; empty for another kind.
QString ConnectionNodeText(const HOOKPROC_NETWORKCONNECTION& entry);
// kEndpointImage for a listener, a UDP binding or a raw endpoint; kTcpConnectionImage for
// any other TCP entry.
int ConnectionNodeImage(const HOOKPROC_NETWORKCONNECTION& entry);

// The connection analyst's node text: "Local: %s " (raw), "Local: %s Remote %s " (TCP),
// "BINDING: Local: %s " (UDP), each with its trailing space.
QString AnalystConnectionText(const HOOKPROC_NETWORKCONNECTION& item);
