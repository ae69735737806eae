/*
 * Reads a query's optional inputs without assuming their length or alignment, passes unanswered
 * per-packet codes to the child recorded at the head of the context, and lists a protocol's
 * children.
 */
#include "sdk/query.h"

#include <cstring>
#include <new>

#include "sdk/decoder_host.h"

namespace zv::decoder {

DWORD Query::StartOffset() const {
  DWORD start = 0;
  // Input shorter than a DWORD gives 0, and memcpy avoids any alignment assumption about the
  // caller's buffer.
  if (in != nullptr && inLength >= sizeof start) std::memcpy(&start, in, sizeof start);
  return start;
}

DWORD Query::FieldTreeFlags() const {
  ZV_FIELD_TREE_REQUEST request{};
  if (in == nullptr || inLength < sizeof request) return 0;
  std::memcpy(&request, in, sizeof request);
  return request.Flags;
}

int ForwardQuery(const Query& query, int withoutChild) {
  if ((query.code & PA_QUERY_PROTOCOL_LEVEL_BIT) != 0) return PS_UNSUPPORTED_QUERY;
  // This cast works because every analysis context begins with its ZV_CONTEXT_HEAD.
  const auto* head = query.ContextAs<ZV_CONTEXT_HEAD>();
  if (head == nullptr || head->ChildProtocol == nullptr) return withoutChild;
  return head->ChildProtocol->QueryHandler(head->ChildContext, query.code, query.in, query.inLength, query.out,
                                           query.outLength, query.used);
}

PROTOCOL_HANDLE ChildList::Bind(const char* name) {
  PROTOCOL_HANDLE handle = FindProtocol(name);
  // The handle is appended even when empty, so each child keeps its fixed position.
  Append(handle);
  return handle;
}

void ChildList::Append(PROTOCOL_HANDLE handle) {
  try {
    handles_.push_back(handle);
  } catch (const std::bad_alloc&) {
    // Out of memory while binding: the child is left out rather than ending the program.
  }
}

int ChildList::Answer(const Query& query) const {
  // Only whole handles are copied: with 8-byte handles, an outLength of 20 gives room for 2, and
  // used reports the bytes copied, not the bytes needed.
  DWORD room = query.out == nullptr ? 0 : query.outLength / sizeof(PROTOCOL_HANDLE);
  DWORD count = 0;
  for (; count < room && count < handles_.size(); ++count) {
    static_cast<PROTOCOL_HANDLE*>(query.out)[count] = handles_[count];
  }
  query.SetUsed(count * sizeof(PROTOCOL_HANDLE));
  return PS_SUCCESS;
}

}  // namespace zv::decoder
