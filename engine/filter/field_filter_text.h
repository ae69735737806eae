// Filter texts made from a selected field ("Apply as Filter", "Prepare as Filter"): the
// test for the field's key and value, and that test joined with a filter already written.
#pragma once

#include <string>

#include "sdk/zvsdk.h"

// "ip.src == 192.0.2.10", "dns.qry.name == \"example.com\"", "tcp" for a protocol key;
// empty when the node has no key. Bytes come from the frame given.
std::string FieldFilterText(const ZV_PACKET_FIELD_NODE* node, const BYTE* frame, DWORD frameLength);

enum class FilterJoin { kReplace, kNot, kAnd, kOr, kAndNot, kOrNot };

// The selected test joined to the current filter: "selected", "!(selected)",
// "(current) && (selected)", "(current) || (selected)", "(current) && !(selected)",
// "(current) || !(selected)". An empty current filter joins as kReplace (or kNot for the
// "not" joins).
std::string JoinFilterTexts(const std::string& current, const std::string& selected, FilterJoin join);
