// Queries: the arguments of a QueryHandler as one record, the forwarding rule for codes a
// protocol does not answer itself, and the child list that answers
// PA_QUERY_CHILD_PROTOCOLS.
#pragma once

#include <vector>

#include "sdk/zvsdk.h"

namespace zv::decoder {

// The arguments of one QueryHandler call.
struct Query {
  void* context;  // analysis context for per-packet codes, empty for protocol-level codes
  DWORD code;
  const void* in;
  DWORD inLength;
  void* out;
  DWORD outLength;
  DWORD* used;

  // The optional DWORD start offset of this layer (codes 1 and 2): 0 when absent.
  DWORD StartOffset() const;
  // The flags of a ZV_FIELD_TREE_REQUEST given as input (code 2): 0 when the input is shorter.
  DWORD FieldTreeFlags() const;
  void SetUsed(DWORD count) const {
    if (used != nullptr) *used = count;
  }
  template <typename Context>
  Context* ContextAs() const {
    return static_cast<Context*>(context);
  }
};

// The QueryHandler of a protocol whose answers are written as `int Answer(const Query&)`.
template <int (*Answer)(const Query&)>
int QueryEntry(void* context, DWORD code, const void* in, DWORD inLength, void* out, DWORD outLength,
               DWORD* used) {
  return Answer(Query{context, code, in, inLength, out, outLength, used});
}

// A code the protocol does not answer itself: codes without bit 7 go to the child (the
// child handle and context at the head of the analysis context) with the same arguments;
// a code with bit 7, or any code when there is no child, gets `withoutChild`
// (PS_UNSUPPORTED_QUERY unless a protocol's rule says otherwise, such as code 3 in the
// protocols that keep filters).
int ForwardQuery(const Query& query, int withoutChild = PS_UNSUPPORTED_QUERY);

// The protocols a protocol hands frames to, in its fixed order, empty handles included.
class ChildList {
 public:
  // Looks the protocol up by name and appends its handle (empty when it is absent).
  PROTOCOL_HANDLE Bind(const char* name);
  void Append(PROTOCOL_HANDLE handle);
  // PA_QUERY_CHILD_PROTOCOLS: copies the handles as far as outLength allows.
  int Answer(const Query& query) const;

 private:
  std::vector<PROTOCOL_HANDLE> handles_;
};

}  // namespace zv::decoder
