// Field nodes of decoded packets: allocated and freed only by the host (slots 8 to 10).
#pragma once

#include "sdk/zvsdk.h"

int PsAllocateFieldNode(ZV_PACKET_FIELD_NODE** node);
int PsAllocateProtocolFieldNode(PROTOCOL_HANDLE protocol, ZV_PACKET_FIELD_NODE** node);
// Frees the node; with children 1 first its FirstChild chain, with siblings 1 first its
// Next chain, each of those with both flags set.
int PsFreeFieldNodes(ZV_PACKET_FIELD_NODE* node, BYTE children, BYTE siblings);
