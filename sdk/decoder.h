// The decoder framework: everything a decoder library includes. See
// docs/decoder-framework.md for a walk through a small decoder.
//
//   checksum.h      InternetChecksum, the pseudo-header query, checksum verdict nodes
//   decoder_host.h  host record and version, Protocol and Register, FindProtocol,
//                   address reports, SendDeviceRequest
//   frame_view.h    FrameView: the bounds-checked reader of frame and header bytes
//   layer.h         LayerContext, AnalyzeEntry, NewContext, AcceptLayer, FreeContextEntry
//   query.h         Query, QueryEntry, ForwardQuery, ChildList
//   summary.h       SummaryTexts and AnswerSummary (code 1)
//   field_tree.h    FieldTree, Bytes/Bits and AnswerFieldTree (code 2)
//   field_key.h     SetKey, SetTextKey and AnswerFieldKeys (code 137): field keys on nodes
//   filter_table.h  FilterTable and MatchFilterTable (codes 3 and 132 to 136)
//   decoder_text.h  FormatText, BitString, HardwareAddressText
//   ppp_protocol_names.h  PppProtocolName: the names of PPP protocol numbers
//   ethertype_dispatch.h  EthertypeDispatch: the protocols Ethernet types hand frames to
//   ethertype_names.h     EthertypeNames: the Ethernet decoder's names of Ethernet types
#pragma once

#include "sdk/checksum.h"
#include "sdk/decoder_host.h"
#include "sdk/decoder_text.h"
#include "sdk/ethertype_dispatch.h"
#include "sdk/ethertype_names.h"
#include "sdk/field_key.h"
#include "sdk/field_tree.h"
#include "sdk/filter_table.h"
#include "sdk/frame_view.h"
#include "sdk/layer.h"
#include "sdk/ppp_protocol_names.h"
#include "sdk/query.h"
#include "sdk/summary.h"
