// Radiotap (the radiotap header as defined at radiotap.org; the tcpdump.org link-layer
// header type LINKTYPE_IEEE802_11_RADIOTAP): "RADIOTAP", the version, length and present
// bitmaps (extended while bit 31 is set), then each present field at its own alignment
// from the header's start, in the order of its bit. A field this decoder does not know
// (its size unknown), a vendor namespace, or a field running past the header's length
// ends the walk; the 802.11 frame after the header goes to "802.11" (without the frame
// check sequence when the flags say the frame ends with one).
#include "decoders/wlandecode/radiotap_fields.h"
#include "decoders/wlandecode/wlandecode.h"

namespace zv::wlandecode {

using namespace zv::decoder;

namespace {

Protocol gRadiotap{"RADIOTAP", "Radiotap Capture Header(RADIOTAP)", "RADIOTAP"};

constexpr DWORD kFixedLength = 8;  // version, pad, length, first present word
constexpr BYTE kFlagFcsAtEnd = 0x10;
constexpr DWORD kFcsLength = 4;

constexpr FieldKey kRadiotapKey{"radiotap", ZV_FIELD_PROTOCOL, "Radiotap Header", nullptr};
constexpr FieldKey kVersionKey{"radiotap.version", ZV_FIELD_UNSIGNED, "Header Version", nullptr};
constexpr FieldKey kLengthKey{"radiotap.length", ZV_FIELD_UNSIGNED, "Header Length", nullptr};
constexpr FieldKey kPresentKey{"radiotap.present", ZV_FIELD_UNSIGNED, "Present Flags Word (each word)", nullptr};
constexpr const FieldKey* kKeys[] = {&kRadiotapKey, &kVersionKey, &kLengthKey, &kPresentKey,
                                     &kMacTimeKey,  &kFlagsKey,   &kRateKey,   &kFrequencyKey,
                                     &kChannelFlagsKey, &kSignalKey, &kNoiseKey, &kAntennaKey,
                                     nullptr};

struct RadiotapContext {
  LayerContext layer;
  FrameView header;  // the header's bytes (its length field, within the analysed frame)
  RadiotapSummary found;
  DWORD presentWords;
};

PROTOCOL_HANDLE gWlan = nullptr;

int BindRadiotap() {
  gWlan = gRadiotap.children.Bind("802.11");
  return 0;
}

int AnalyzeRadiotap(const LayerInput& input) {
  const FrameView& frame = input.bytes;
  if (!frame.Has(kFixedLength)) return PS_INVALID_PACKET;
  auto* radiotap = NewContext<RadiotapContext>();
  if (radiotap == nullptr) return PS_INSUFFICIENT_MEMORY;
  DWORD length = frame.U8(2) | DWORD{frame.U8(3)} << 8;
  PROTOCOL_HANDLE child = gWlan;
  if (length < kFixedLength || !frame.Has(length)) {
    MarkMalformed(radiotap->layer, "the header length is not within the frame");
    length = frame.Length();
    child = nullptr;
  }
  radiotap->header = frame.Slice(0, length);
  RadiotapWalk walk = WalkRadiotap(radiotap->header, nullptr, nullptr);
  radiotap->found = walk.found;
  radiotap->presentWords = walk.presentWords;
  if (walk.stoppedEarly) MarkMalformed(radiotap->layer, "a field runs past the header's length");
  LayerInput withoutFcs = input;
  bool fcsAtEnd = walk.found.hasFlags && (walk.found.flags & kFlagFcsAtEnd) != 0;
  if (fcsAtEnd && frame.Length() >= length + kFcsLength) {
    withoutFcs.bytes = frame.Slice(0, frame.Length() - kFcsLength);
  }
  return AcceptLayer(gRadiotap, radiotap, withoutFcs, length, child, ChildCall::EvenWithoutPayload);
}

void SummarizeRadiotap(const RadiotapContext& radiotap, SummaryTexts& texts) {
  const RadiotapSummary& found = radiotap.found;
  FixedText<96> text = RadiotapSummaryText(found);
  texts.Summary("Radiotap:%s", text.c_str());
  texts.Protocol("Radiotap");
}

void DescribeRadiotap(const RadiotapContext& radiotap, FieldTree& tree) {
  const FrameView& header = radiotap.header;
  FixedText<96> text = RadiotapSummaryText(radiotap.found);
  FieldNode* top = tree.Top(tree.Header(), "RADIOTAP: Length = %u,%s", header.Length(), text.c_str());
  SetKey(top, kRadiotapKey);
  SetKey(tree.Add(top, Bytes(0, 1), "Header Version", "Header Version = %u", header.U8(0)), kVersionKey,
         header.U8(0));
  tree.Add(top, Bytes(1, 1), "Header Pad", "Header Pad = %u", header.U8(1));
  DWORD length = header.U8(2) | DWORD{header.U8(3)} << 8;
  SetKey(tree.Add(top, Bytes(2, 2), "Header Length", "Header Length = %u", length), kLengthKey, length);
  for (DWORD word = 0; word < radiotap.presentWords; ++word) {
    DWORD value = header.U32LittleEndian(4 + 4 * word);
    SetKey(tree.Add(top, Bytes(4 + 4 * word, 4), "Present Flags", "Present Flags word %u = 0x%08X", word, value),
           kPresentKey, value);
  }
  WalkRadiotap(header, top, &tree);
  if (tree.PayloadUndecoded()) {
    DWORD payload = radiotap.layer.PayloadLength();
    tree.Add(top, tree.Payload(), "802.11 Data", "802.11 Data: Length = %u", payload);
  }
}

int AnswerRadiotap(const Query& query) {
  switch (query.code) {
    case PA_QUERY_SUMMARY: return AnswerSummary(query, gRadiotap, SummarizeRadiotap);
    case PA_QUERY_FIELD_TREE: return AnswerFieldTree(query, gRadiotap, DescribeRadiotap);
    case PA_QUERY_CHILD_PROTOCOLS: return gRadiotap.children.Answer(query);
    case PA_QUERY_FIELD_KEYS: return AnswerFieldKeys(query, kKeys);
    default: return ForwardQuery(query);
  }
}

}  // namespace

int RegisterRadiotap() {
  return Register(gRadiotap, {BindRadiotap, AnalyzeEntry<AnalyzeRadiotap>, FreeContextEntry<RadiotapContext>,
                              QueryEntry<AnswerRadiotap>});
}

}  // namespace zv::wlandecode
