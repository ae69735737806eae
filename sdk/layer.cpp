#include "sdk/layer.h"

#include <algorithm>

namespace zv::decoder::detail {

int EnterLayer(const Protocol& self, LayerContext& layer, DWORD headerLength, const FrameView& bytes) {
  layer.head = ZV_CONTEXT_HEAD{nullptr, nullptr};
  layer.headerLength = std::min(headerLength, bytes.Length());
  layer.length = bytes.Length();
  layer.refusedChild = nullptr;
  layer.refusedLength = 0;
  if (bytes.Truncated()) MarkMalformed(layer, "a field runs past the bytes of this layer");
  PROTOCOL_ANALYST_HOST* host = Host();
  if (host == nullptr || host->PsAddProtocolPath == nullptr) return PS_NOT_INITIALIZED;
  return host->PsAddProtocolPath(self.handle, layer.headerLength);
}

void AnalyzeChild(const Protocol& self, LayerContext& layer, PROTOCOL_HANDLE child, const FrameView& bytes,
                  ChildCall call) {
  FrameView payload = bytes.From(layer.headerLength);
  bool called = child != nullptr && (payload.Length() != 0 || call == ChildCall::EvenWithoutPayload);
  if (!called) return;
  layer.head.ChildProtocol = child;
  int status = child->AnalyzeHandler(self.handle, &layer, payload.Data(), payload.Length(), &layer.head.ChildContext);
  // A child that failed (or kept no context) leaves this layer without a child; one that
  // found the bytes do not fit it is remembered for the mark.
  if (status != PS_SUCCESS || layer.head.ChildContext == nullptr) layer.head = ZV_CONTEXT_HEAD{nullptr, nullptr};
  if (status == PS_INVALID_PACKET) {
    layer.refusedChild = child;
    layer.refusedLength = payload.Length();
  }
}

}  // namespace zv::decoder::detail
