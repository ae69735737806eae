// One decoded layer: its analysis context, the AnalyzeHandler and FreeContextHandler
// adapters, and AcceptLayer, the common end of every analysis (path entry, context stored,
// child analysed).
//
// A decoder's context is a standard-layout struct whose first member is a LayerContext:
//   struct LlcContext {
//     zv::decoder::LayerContext layer;
//     BYTE dsap, ssap, control;
//   };
#pragma once

#include <sanitizer/asan_interface.h>

#include <cstddef>
#include <new>
#include <type_traits>

#include "sdk/decoder_host.h"
#include "sdk/frame_view.h"
#include "sdk/zvsdk.h"

namespace zv::decoder {

struct LayerContext {
  ZV_CONTEXT_HEAD head;  // child protocol and child context, first in every context
  DWORD headerLength;    // this layer's header bytes; the child starts after them
  DWORD length;          // bytes this layer was given, header included
  // Why the layer is malformed or was cut short, as found during its analysis (a static
  // text): set by MarkMalformed, or by AcceptLayer when a read went past the bytes given.
  const char* malformed;
  // The protocol that refused the bytes after the header as not fitting it
  // (PS_INVALID_PACKET), and how many there were.
  PROTOCOL_HANDLE refusedChild;
  DWORD refusedLength;

  DWORD PayloadLength() const { return length - headerLength; }
  bool HasChild() const { return head.ChildProtocol != nullptr; }
};

// What an AnalyzeHandler is given.
struct LayerInput {
  PROTOCOL_HANDLE parent;  // empty for the root layer
  void* parentContext;
  FrameView bytes;  // this layer's header and everything after it
  void** context;   // where AcceptLayer stores the new context
};

// The AnalyzeHandler of a protocol whose analysis is written as `int Analyze(const LayerInput&)`.
template <int (*Analyze)(const LayerInput&)>
int AnalyzeEntry(PROTOCOL_HANDLE parent, void* parentContext, const BYTE* data, DWORD length, void** context) {
  if (context == nullptr) return PS_INVALID_PARAMETER;
  *context = nullptr;
  return Analyze(LayerInput{parent, parentContext, FrameView(data, length), context});
}

template <typename Context>
constexpr bool IsLayerContext() {
  return std::is_standard_layout_v<Context> && std::is_trivially_destructible_v<Context> &&
         offsetof(Context, layer) == 0 && std::is_same_v<decltype(Context::layer), LayerContext>;
}

namespace detail {

// Freed contexts of one type, kept for this thread's next packets so that the layers of a
// packet cost no trip to the allocator and back: at most kKept blocks per type and thread
// (a context freed on another thread joins that thread's blocks), the rest go back to the
// ordinary allocator, as all kept blocks do when the thread ends. A kept block is
// poisoned for AddressSanitizer, so a context used after its FreeContextHandler is still
// caught in the sanitizer build.
template <typename Context>
class ContextBlocks {
 public:
  static void* Take() {
    Kept& kept = ThisThread();
    if (kept.count == 0) return ::operator new(sizeof(Context), std::nothrow);
    void* block = kept.blocks[--kept.count];
    ASAN_UNPOISON_MEMORY_REGION(block, sizeof(Context));
    return block;
  }
  static void Give(void* block) {
    Kept& kept = ThisThread();
    if (kept.count == kKept) {
      ::operator delete(block);
      return;
    }
    ASAN_POISON_MEMORY_REGION(block, sizeof(Context));
    kept.blocks[kept.count++] = block;
  }

 private:
  static constexpr size_t kKept = 8;
  struct Kept {
    void* blocks[kKept];
    size_t count = 0;
    ~Kept() {
      while (count > 0) {
        void* block = blocks[--count];
        ASAN_UNPOISON_MEMORY_REGION(block, sizeof(Context));
        ::operator delete(block);
      }
    }
  };
  static Kept& ThisThread() {
    thread_local Kept kept;
    return kept;
  }
};

}  // namespace detail

// Records, during the analysis, that the layer is malformed or was cut short: its field tree
// then ends with "[Malformed or truncated: <reason>]" (unless the decoder shows its own
// mark). `reason` must live as long as the library.
inline void MarkMalformed(LayerContext& layer, const char* reason) {
  if (layer.malformed == nullptr) layer.malformed = reason;
}

// A zero-filled context from the ordinary allocator (through the blocks kept above);
// empty when out of memory (answer PS_INSUFFICIENT_MEMORY).
template <typename Context>
Context* NewContext() {
  static_assert(IsLayerContext<Context>(), "a context starts with its LayerContext");
  static_assert(alignof(Context) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
  void* block = detail::ContextBlocks<Context>::Take();
  return block == nullptr ? nullptr : new (block) Context();
}

// Frees a context made by NewContext (not its child's).
template <typename Context>
void DeleteContext(Context* context) {
  static_assert(IsLayerContext<Context>(), "a context starts with its LayerContext");
  context->~Context();
  detail::ContextBlocks<Context>::Give(context);
}

// The FreeContextHandler: frees the child's context through the child, then this one.
template <typename Context>
int FreeContextEntry(void* context) {
  static_assert(IsLayerContext<Context>(), "a context starts with its LayerContext");
  auto* own = static_cast<Context*>(context);
  if (own == nullptr) return PS_SUCCESS;
  const ZV_CONTEXT_HEAD& head = own->layer.head;
  if (head.ChildProtocol != nullptr && head.ChildContext != nullptr) {
    head.ChildProtocol->FreeContextHandler(head.ChildContext);
  }
  DeleteContext(own);
  return PS_SUCCESS;
}

// When the child is called: only when payload bytes remain (the usual rule), or even when
// none remain (the Ethernet root hands its child an empty payload).
enum class ChildCall { WhenPayloadRemains, EvenWithoutPayload };

namespace detail {
int EnterLayer(const Protocol& self, LayerContext& layer, DWORD headerLength, const FrameView& bytes);
void AnalyzeChild(const Protocol& self, LayerContext& layer, PROTOCOL_HANDLE child, const FrameView& bytes,
                  ChildCall call);
}  // namespace detail

// Ends a successful analysis of a header of `headerLength` bytes (cut to the bytes the
// layer was given): appends the protocol to the analysis path, stores the context, then
// hands the bytes after the header to `child` (may be empty). A child that fails, or is
// not called, leaves the layer without a child: the frame is decoded down to the last
// layer that succeeded. When the path cannot be extended the context is freed and that
// status returned.
template <typename Context>
int AcceptLayer(const Protocol& self, Context* context, const LayerInput& input, DWORD headerLength,
                PROTOCOL_HANDLE child, ChildCall call = ChildCall::WhenPayloadRemains) {
  static_assert(IsLayerContext<Context>(), "a context starts with its LayerContext");
  int status = detail::EnterLayer(self, context->layer, headerLength, input.bytes);
  if (status != PS_SUCCESS) {
    DeleteContext(context);
    return status;
  }
  *input.context = context;
  detail::AnalyzeChild(self, context->layer, child, input.bytes, call);
  return PS_SUCCESS;
}

}  // namespace zv::decoder
