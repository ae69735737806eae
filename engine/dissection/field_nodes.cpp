#include "engine/dissection/field_nodes.h"

#include <sanitizer/asan_interface.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "sdk/buffer_ptr.h"

namespace {

// Nodes kept per thread for the next trees; a tree of a long frame beyond this is freed.
constexpr size_t kMostKeptNodes = 4096;

void ReleaseNode(ZV_PACKET_FIELD_NODE* node) {
  ReleaseBufferPtr(node->FieldProtocol);
  ReleaseBufferPtr(node->FieldName);
  ReleaseBufferPtr(node->FieldText);
  std::free(node);
}

// A text buffer as the host gave it: its own, of the size it had, shared with nobody.
bool IsHostsOwn(const bufferPtr<char>& buffer) {
  return buffer.Data != nullptr && buffer.ReferenceCount != nullptr && *buffer.ReferenceCount == 1 &&
         buffer.Size == ZV_FIELD_TEXT_SIZE;
}

// Empties a text buffer as a new one is: zero bytes up to and including the end of the
// text written into it. Texts are written as C strings, so nothing follows their end, but a
// text that filled its buffer may have been cut back to a character boundary (up to three
// bytes left behind its end): such a buffer is cleared whole.
inline void EmptyText(bufferPtr<char>& buffer) {
  if (buffer.Data[0] == '\0') return;  // nothing written (a tree read for its keys only)
  constexpr size_t kLongestCutCharacter = 3;
  size_t written = strnlen(buffer.Data, buffer.Size);
  bool filled = written + 1 + kLongestCutCharacter >= buffer.Size;
  std::memset(buffer.Data, 0, filled ? buffer.Size : written + 1);
}

// Under AddressSanitizer a kept node and its buffers are out of bounds until taken again,
// so that a use after PsFreeFieldNodes is still reported.
void Poison(ZV_PACKET_FIELD_NODE* node) {
  for (const bufferPtr<char>* buffer : {&node->FieldProtocol, &node->FieldName, &node->FieldText}) {
    ASAN_POISON_MEMORY_REGION(buffer->Data, buffer->Size);
  }
  ASAN_POISON_MEMORY_REGION(node, sizeof *node);
}

void Unpoison(ZV_PACKET_FIELD_NODE* node) {
  ASAN_UNPOISON_MEMORY_REGION(node, sizeof *node);
  for (const bufferPtr<char>* buffer : {&node->FieldProtocol, &node->FieldName, &node->FieldText}) {
    ASAN_UNPOISON_MEMORY_REGION(buffer->Data, buffer->Size);
  }
}

// Freed nodes with their text buffers, so that building a tree per packet (a filter over a
// file) neither allocates nor clears 3 KB per node. Each thread keeps its own, linked
// through their Next.
class KeptNodes {
 public:
  KeptNodes() = default;
  KeptNodes(const KeptNodes&) = delete;
  KeptNodes& operator=(const KeptNodes&) = delete;
  ~KeptNodes() {
    while (ZV_PACKET_FIELD_NODE* node = Take()) ReleaseNode(node);
  }

  // A kept node, empty as a new one; null when none is kept.
  ZV_PACKET_FIELD_NODE* Take() {
    ZV_PACKET_FIELD_NODE* node = first_;
    if (node == nullptr) return nullptr;
    Unpoison(node);
    first_ = node->Next;
    node->Next = nullptr;
    --count_;
    return node;
  }

  // Keeps the node when it still has the host's buffers and there is room; else frees it.
  void Give(ZV_PACKET_FIELD_NODE* node) {
    if (count_ >= kMostKeptNodes || !IsHostsOwn(node->FieldProtocol) || !IsHostsOwn(node->FieldName) ||
        !IsHostsOwn(node->FieldText)) {
      ReleaseNode(node);
      return;
    }
    ZV_PACKET_FIELD_NODE emptied{};
    emptied.FieldProtocol = node->FieldProtocol;
    emptied.FieldName = node->FieldName;
    emptied.FieldText = node->FieldText;
    emptied.Next = first_;
    EmptyText(emptied.FieldProtocol);
    EmptyText(emptied.FieldName);
    EmptyText(emptied.FieldText);
    *node = emptied;
    Poison(node);
    first_ = node;
    ++count_;
  }

 private:
  ZV_PACKET_FIELD_NODE* first_ = nullptr;
  size_t count_ = 0;
};

thread_local KeptNodes tKeptNodes;

ZV_PACKET_FIELD_NODE* CreateNode() {
  auto* created = static_cast<ZV_PACKET_FIELD_NODE*>(std::calloc(1, sizeof(ZV_PACKET_FIELD_NODE)));
  if (created == nullptr) return nullptr;
  created->FieldProtocol = AllocateBufferPtr<char>(ZV_FIELD_TEXT_SIZE);
  created->FieldName = AllocateBufferPtr<char>(ZV_FIELD_TEXT_SIZE);
  created->FieldText = AllocateBufferPtr<char>(ZV_FIELD_TEXT_SIZE);
  if (created->FieldProtocol.Data == nullptr || created->FieldName.Data == nullptr ||
      created->FieldText.Data == nullptr) {
    ReleaseNode(created);
    return nullptr;
  }
  return created;
}

}  // namespace

int PsAllocateFieldNode(ZV_PACKET_FIELD_NODE** node) {
  if (node == nullptr) return PS_INVALID_PARAMETER;
  *node = tKeptNodes.Take();
  if (*node == nullptr) *node = CreateNode();
  return *node != nullptr ? PS_SUCCESS : PS_INSUFFICIENT_MEMORY;
}

int PsAllocateProtocolFieldNode(PROTOCOL_HANDLE protocol, ZV_PACKET_FIELD_NODE** node) {
  int status = PsAllocateFieldNode(node);
  if (status == PS_SUCCESS) (*node)->Protocol = protocol;
  return status;
}

namespace {

// Frees a chain of siblings and everything below them without a stack: each node's children
// are put in front of its next sibling before it is freed, so the walk goes on through them.
void FreeChain(ZV_PACKET_FIELD_NODE* node) {
  while (node != nullptr) {
    if (ZV_PACKET_FIELD_NODE* child = node->FirstChild; child != nullptr) {
      ZV_PACKET_FIELD_NODE* lastChild = child;
      while (lastChild->Next != nullptr) lastChild = lastChild->Next;
      lastChild->Next = node->Next;
      node->Next = child;
    }
    ZV_PACKET_FIELD_NODE* next = node->Next;
    tKeptNodes.Give(node);
    node = next;
  }
}

}  // namespace

int PsFreeFieldNodes(ZV_PACKET_FIELD_NODE* node, BYTE children, BYTE siblings) {
  if (node == nullptr) return PS_INVALID_PARAMETER;
  ZV_PACKET_FIELD_NODE* firstChild = children == 1 ? node->FirstChild : nullptr;
  ZV_PACKET_FIELD_NODE* nextSibling = siblings == 1 ? node->Next : nullptr;
  tKeptNodes.Give(node);
  FreeChain(firstChild);
  FreeChain(nextSibling);
  return PS_SUCCESS;
}
