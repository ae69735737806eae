#include "sdk/field_key.h"

#include <cstring>
#include <string_view>

#include "sdk/decoder_host.h"
#include "sdk/field_tree.h"
#include "sdk/text_copy.h"

namespace zv::decoder {

namespace {

void StoreKey(ZV_PACKET_FIELD_NODE* node, const ZV_FIELD_NODE_KEY& key) {
  std::memcpy(node->Reserved, &key, sizeof key);
}

// Where `value` stands in the node's text: its first whole occurrence, else the start of
// the text's last bytes when they are the value's beginning (a text cut at its size).
ZV_FIELD_NODE_KEY TextValue(const bufferPtr<char>& buffer, const FieldKey& key, const char* value) {
  ZV_FIELD_NODE_KEY stored{&key, 0, 0, 0};
  if (buffer.Data == nullptr || value == nullptr || *value == 0) return stored;
  std::string_view text(buffer.Data, strnlen(buffer.Data, buffer.Size));
  std::string_view wanted(value);
  size_t at = text.find(wanted);
  if (at != std::string_view::npos) {
    stored.TextOffset = static_cast<DWORD>(at);
    stored.TextLength = static_cast<DWORD>(wanted.size());
    return stored;
  }
  for (size_t start = text.size() > wanted.size() ? text.size() - wanted.size() : 0; start < text.size(); ++start) {
    std::string_view tail = text.substr(start);
    if (wanted.starts_with(tail)) {
      stored.TextOffset = static_cast<DWORD>(start);
      stored.TextLength = static_cast<DWORD>(tail.size());
      return stored;
    }
  }
  return stored;
}

}  // namespace

ZV_PACKET_FIELD_NODE* SetKey(ZV_PACKET_FIELD_NODE* node, const FieldKey& key) { return SetKey(node, key, 0); }

ZV_PACKET_FIELD_NODE* SetKey(ZV_PACKET_FIELD_NODE* node, const FieldKey& key, uint64_t number) {
  if (node != nullptr) StoreKey(node, ZV_FIELD_NODE_KEY{&key, number, 0, 0});
  return node;
}

ZV_PACKET_FIELD_NODE* SetTextKey(ZV_PACKET_FIELD_NODE* node, const FieldKey& key, const char* value) {
  if (node == nullptr) return node;
  // A keys-only tree formatted no text: the value becomes the node's text.
  bool writable = node->FieldText.Data != nullptr && node->FieldText.Size != 0 && value != nullptr;
  if (detail::BuildingKeysOnly() && writable) CopyTextField(node->FieldText.Data, node->FieldText.Size, value);
  StoreKey(node, TextValue(node->FieldText, key, value));
  return node;
}

const FieldKey* FindListedKey(const char* protocolName, const char* key) {
  // A list is trusted to end; this only stops one without its end marker.
  constexpr size_t kMostKeys = 4096;
  PROTOCOL_HANDLE protocol = FindProtocol(protocolName);
  if (protocol == nullptr || protocol->QueryHandler == nullptr) return nullptr;
  const FieldKey* const* keys = nullptr;
  DWORD used = 0;
  if (protocol->QueryHandler(nullptr, PA_QUERY_FIELD_KEYS, nullptr, 0, &keys, sizeof keys, &used) != PS_SUCCESS ||
      used < sizeof keys || keys == nullptr) {
    return nullptr;
  }
  for (size_t index = 0; index < kMostKeys && keys[index] != nullptr; ++index) {
    if (keys[index]->Key != nullptr && std::strcmp(keys[index]->Key, key) == 0) return keys[index];
  }
  return nullptr;
}

int AnswerFieldKeys(const Query& query, const FieldKey* const* keys) {
  if (query.out == nullptr || query.outLength < sizeof keys) return PS_INVALID_PARAMETER;
  std::memcpy(query.out, &keys, sizeof keys);
  query.SetUsed(sizeof keys);
  return PS_SUCCESS;
}

}  // namespace zv::decoder
