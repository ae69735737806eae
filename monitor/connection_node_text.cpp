/*
 * Formats connection entries as tree node texts for the connection monitor and the analyst, with
 * endpoints from ConnectionEndpointText and byte counts grouped by FormatGroupedNumber.
 */
#include "monitor/connection_node_text.h"

#include "engine/connections/connection_texts.h"
#include "engine/core/number_format.h"

namespace {

QString Endpoint(DWORD address, WORD port) { return QString::fromStdString(ConnectionEndpointText(address, port)); }
QString Count(DWORD bytes) { return QString::fromStdString(FormatGroupedNumber(bytes)); }

}  // namespace

QString ConnectionNodeText(const HOOKPROC_NETWORKCONNECTION& entry) {
  QString local = Endpoint(entry.LocalAddress, entry.LocalPort);
  switch (entry.Kind) {
    case ZV_CONNECTION_RAW_IP:
      return QString("Local: %1 Send %2 Receive %3").arg(local, Count(entry.BytesSent), Count(entry.BytesReceived));
    case ZV_CONNECTION_TCP:
      // A listener has no remote end and no counts, so it gets the short text; other TCP states
      // take their name from ConnectionStateName.
      if (entry.State == ZV_TCP_STATE_LISTENING) return QString("LISTENING: Local: %1").arg(local);
      return QString("%1: Local: %2 Remote %3 Send %4 Receive %5")
          .arg(QString::fromLatin1(ConnectionStateName(entry.State)), local,
               Endpoint(entry.RemoteAddress, entry.RemotePort), Count(entry.BytesSent), Count(entry.BytesReceived));
    case ZV_CONNECTION_UDP:
      return QString("BINDING: Local: %1 Send %2 Receive %3").arg(local, Count(entry.BytesSent), Count(entry.BytesReceived));
    default:
      return {};
  }
}

int ConnectionNodeImage(const HOOKPROC_NETWORKCONNECTION& entry) {
  // Only a TCP entry that is not listening counts as a connection; UDP and raw entries always get
  // the endpoint image.
  bool connection = entry.Kind == ZV_CONNECTION_TCP && entry.State != ZV_TCP_STATE_LISTENING;
  return connection ? kTcpConnectionImage : kEndpointImage;
}

QString AnalystConnectionText(const HOOKPROC_NETWORKCONNECTION& item) {
  QString local = Endpoint(item.LocalAddress, item.LocalPort);
  switch (item.Kind) {
    case ZV_CONNECTION_TCP: return QString("Local: %1 Remote %2 ").arg(local, Endpoint(item.RemoteAddress, item.RemotePort));
    case ZV_CONNECTION_UDP: return QString("BINDING: Local: %1 ").arg(local);
    // Raw IP and any other kind show only the local endpoint; the analyst texts leave out the
    // state and the byte counts.
    default: return QString("Local: %1 ").arg(local);
  }
}
