/*
 * Keeps the registered protocols in registration order, with their records and protocol-tree nodes
 * owned here for the life of the process. Registration copies a decoder's characteristics into a
 * host-owned record whose address becomes the handle, and names must be unique regardless of
 * letter case. After loading, PsBindProtocols runs each bind handler, and PsBuildProtocolTree then
 * grows the tree from ETHERNET by asking each protocol for its children.
 */
#include "engine/dissection/protocol_registry.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "engine/core/engine_state.h"
#include "engine/dissection/host_interface.h"

namespace {

// The number of children read from one PA_QUERY_CHILD_PROTOCOLS answer; any beyond this are not
// read.
constexpr DWORD kChildRoom = 256;

std::vector<PROTOCOL_HANDLE>& Registry() {
  static std::vector<PROTOCOL_HANDLE> registry;
  return registry;
}

// Records and nodes live until the process ends.
std::vector<std::unique_ptr<ZV_PROTOCOL_RECORD>>& RecordStorage() {
  static std::vector<std::unique_ptr<ZV_PROTOCOL_RECORD>> storage;
  return storage;
}

std::vector<std::unique_ptr<ZV_PROTOCOL_NODE>>& NodeStorage() {
  static std::vector<std::unique_ptr<ZV_PROTOCOL_NODE>> storage;
  return storage;
}

bool IsVersion10(const PROTOCOL_ANALYST_CHARACTERISTICS& characteristics) {
  return characteristics.MajorVersion == 1 && characteristics.MinorVersion == 0;
}

ZV_PROTOCOL_NODE* NewNode(PROTOCOL_HANDLE protocol, ZV_PROTOCOL_NODE* parent) {
  auto node = std::make_unique<ZV_PROTOCOL_NODE>();
  std::memset(node.get(), 0, sizeof *node);
  node->Protocol = protocol;
  node->Parent = parent;
  NodeStorage().push_back(std::move(node));
  return NodeStorage().back().get();
}

bool IsOnPath(const ZV_PROTOCOL_NODE* node, PROTOCOL_HANDLE protocol) {
  for (; node != nullptr; node = node->Parent) {
    if (node->Protocol == protocol) return true;
  }
  return false;
}

// Depth-first: each child is linked after its previous sibling and expanded before the next one. A
// child already on the path to the root is skipped, so a protocol listing an ancestor cannot
// recurse forever, though one protocol may still appear under several branches.
void ExpandNode(ZV_PROTOCOL_NODE* node) {
  PROTOCOL_HANDLE children[kChildRoom] = {};
  DWORD used = 0;
  int status = node->Protocol->QueryHandler(nullptr, PA_QUERY_CHILD_PROTOCOLS, nullptr, 0, children,
                                            sizeof children, &used);
  if (status != PS_SUCCESS) return;
  // used counts bytes: an answer of 24 bytes with 8-byte handles gives 3 children.
  DWORD count = std::min<DWORD>(used / sizeof(PROTOCOL_HANDLE), kChildRoom);
  ZV_PROTOCOL_NODE* previous = nullptr;
  for (DWORD i = 0; i < count; ++i) {
    if (children[i] == nullptr || IsOnPath(node, children[i])) continue;
    ZV_PROTOCOL_NODE* child = NewNode(children[i], node);
    (previous == nullptr ? node->FirstChild : previous->NextSibling) = child;
    previous = child;
    ExpandNode(child);
  }
}

}  // namespace

int PsRegisterProtocol(PROTOCOL_HANDLE* handle, const PROTOCOL_ANALYST_CHARACTERISTICS* characteristics) {
  if (!EngineReady()) return PS_NOT_INITIALIZED;
  if (handle == nullptr || characteristics == nullptr) return PS_INVALID_PARAMETER;
  char name[sizeof characteristics->ProtocolName];
  std::memcpy(name, characteristics->ProtocolName, sizeof name);
  // The caller's name field need not end in a NUL, so its last byte is forced to one.
  name[sizeof name - 1] = '\0';
  PROTOCOL_HANDLE existing = nullptr;
  if (PsFindProtocol(&existing, name) == PS_SUCCESS) return PS_PROTOCOL_EXISTS;

  auto record = std::make_unique<ZV_PROTOCOL_RECORD>();
  std::memset(record.get(), 0, sizeof *record);
  // Only that much of a 1.0 decoder's characteristics is copied; the zeroed rest stands in for the
  // fields it lacks.
  size_t copied = IsVersion10(*characteristics) ? ZV_CHARACTERISTICS_V10_SIZE : sizeof *characteristics;
  std::memcpy(&record->Characteristics, characteristics, copied);
  std::memcpy(record->Characteristics.ProtocolName, name, sizeof name);
  // The index is the handle's position in Registry, set just before the handle is appended.
  record->RegistryIndex = static_cast<DWORD>(Registry().size());
  *handle = &record->Characteristics;
  Registry().push_back(*handle);
  RecordStorage().push_back(std::move(record));
  return PS_SUCCESS;
}

int PsFindProtocol(PROTOCOL_HANDLE* handle, const char* name) {
  if (!EngineReady()) return PS_NOT_INITIALIZED;
  if (handle == nullptr || name == nullptr) return PS_INVALID_PARAMETER;
  for (PROTOCOL_HANDLE candidate : Registry()) {
    // Case-insensitive; the first registered match wins.
    if (strcasecmp(candidate->ProtocolName, name) == 0) {
      *handle = candidate;
      return PS_SUCCESS;
    }
  }
  return PS_PROTOCOL_NOT_FOUND;
}

const std::vector<PROTOCOL_HANDLE>& ProtocolRegistry() { return Registry(); }

void PsBindProtocols() {
  // A binding may not register protocols, but index access keeps this safe if one does.
  for (size_t i = 0; i < Registry().size(); ++i) {
    if (Registry()[i]->BindHandler != nullptr) Registry()[i]->BindHandler();
  }
}

void PsBuildProtocolTree() {
  PROTOCOL_HANDLE ethernet = nullptr;
  // Without an ETHERNET protocol no tree is built and ProtocolTree is left as it was.
  if (PsFindProtocol(&ethernet, "ETHERNET") != PS_SUCCESS) return;
  ZV_PROTOCOL_NODE* root = NewNode(ethernet, nullptr);
  HostInterface()->ProtocolTree = root;
  ExpandNode(root);
}

ZV_PROTOCOL_NODE* PsGetProtocolTree() { return HostInterface()->ProtocolTree; }

const char* PsGetProtocolDisplayName(PROTOCOL_HANDLE handle) {
  if (handle == nullptr) return "";
  // Description is read only from records newer than 1.0; a null or empty one falls back to the
  // protocol name.
  bool hasDescription = !IsVersion10(*handle) && handle->Description != nullptr && handle->Description[0] != '\0';
  return hasDescription ? handle->Description : handle->ProtocolName;
}

int PsCopyProtocolList(std::vector<PROTOCOL_HANDLE>& destination) {
  // Copying the registry onto itself is skipped.
  if (&destination != &Registry()) destination = Registry();
  return PS_SUCCESS;
}

int PsBuildProtocolStatistics(std::vector<ZV_PROTOCOL_STATISTICS>& destination) {
  destination.clear();
  for (PROTOCOL_HANDLE protocol : Registry()) {
    // One entry per registered protocol, in registry order, with zeroed counts and only the fourth
    // field set to -1.
    destination.push_back(ZV_PROTOCOL_STATISTICS{protocol, 0, 0, -1, 0, 0, 0});
  }
  return PS_SUCCESS;
}
