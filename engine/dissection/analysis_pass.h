// One analysis of a packet: the root decoder chosen by the packet's medium decodes the
// frame layer by layer, then the chain is asked for a filter verdict, a summary or a
// field tree, and freed. Nothing decoded is kept with the packet but its row colour.
#pragma once

#include "engine/dissection/analysis_context.h"
#include "sdk/zvsdk.h"

// The registered root protocol of the packet's medium (medium_roots.h), looked up at
// every call; for a medium of a link type whose root is not registered or that has none,
// the link type's data protocol (link_type_data.h); empty for any other medium.
PROTOCOL_HANDLE PsGetRootProtocol(const ZV_CATPURE_DATA_PACKET* packet);

// Runs the root decoder over the packet's frame with `context` (or a private one when
// empty) as this thread's current analysis. PS_SUCCESS: *rootContext holds the root's
// context, to be freed with the root's FreeContextHandler. A decoder that set the flags byte
// to 1 gives PS_PACKET_DROPPED (the root context is freed). A supplied context keeps the
// path, offsets and addresses the decoders reported.
int PsAnalyzePacket(PROTOCOL_HANDLE root, PROTOCOL_HANDLE parent, void* parentContext,
                    ZV_CATPURE_DATA_PACKET* packet, void** rootContext, PACKET_ANALYST_CONTEXT* context);

// The summary texts and path of one packet, computed now: PS_FAILURE without a root decoder,
// the root's status when it cannot decode the frame, else the summary query's status.
int PsGetPacketSummary(ZV_CATPURE_DATA_PACKET* packet, ZV_PACKET_SUMMARY* summary);

// The field tree of one packet, computed now; the caller frees it with PsFreeFieldNodes
// (both flags 1). Statuses as PsGetPacketSummary; the node pointer is empty on failure.
int PsGetPacketFieldTree(ZV_CATPURE_DATA_PACKET* packet, ZV_PACKET_FIELD_NODE** firstNode);

// The same tree for reading keys only (ZV_FIELD_TREE_KEYS_ONLY): the nodes, their extents,
// protocols and keys are those of the whole tree, but decoders built on the decoder
// framework leave the texts empty (a text key's node holds just its value). Decoders that
// do not know the flag give the whole tree.
int PsGetPacketKeyTree(ZV_CATPURE_DATA_PACKET* packet, ZV_PACKET_FIELD_NODE** firstNode);

// The colour of a path: the innermost protocol's TextColor, unless an outer protocol has
// MarkSubProtocols, in which case the outermost such protocol's; 0 for an empty path.
int PsGetPacketColor(DWORD* colour, const PROTOCOL_HANDLE* path, DWORD count);
// A protocol's TextColor; 0 for an empty handle.
int PsGetProtocolColor(PROTOCOL_HANDLE protocol, DWORD* colour);
