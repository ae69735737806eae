/*
 * Turns a field node's text buffer and its protocol's name into QStrings.
 */
#include "widgets/field_node_text.h"

#include <cstring>

#include "widgets/display_conversions.h"

QString NodeFieldText(const ZV_PACKET_FIELD_NODE& node) {
  const bufferPtr<char>& text = node.FieldText;
  // A null or zero-size buffer gives an empty string.
  if (text.Data == nullptr || text.Size == 0) return {};
  // strnlen stops at Size, so an unterminated buffer is not read past its end.
  return QString::fromUtf8(text.Data, static_cast<qsizetype>(strnlen(text.Data, text.Size)));
}

QString NodeProtocolName(const ZV_PACKET_FIELD_NODE& node) {
  if (node.Protocol == nullptr) return {};
  return FieldText(node.Protocol->ProtocolName);
}
