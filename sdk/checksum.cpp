/*
 * Computes and judges Internet checksums for decoders. InternetChecksum folds 16-bit words into a
 * 32-bit sum. Verify sums a whole message and, only on a mismatch, sums it again with the checksum
 * field skipped to report the expected value. CheckTransportChecksum seeds the sum with the
 * pseudo-header that AskPseudoHeader gets from the parent layer's query handler. DescribeChecksum
 * turns the verdict into a field node, and AnswerPseudoHeader is the network layer's side of that
 * query.
 */
#include "sdk/checksum.h"

#include <cstring>

#include "sdk/query.h"

namespace zv::decoder {

void InternetChecksum::Add(const FrameView& bytes) {
  DWORD length = bytes.Length();
  for (DWORD i = 0; i + 1 < length; i += 2) sum_ += bytes.U16(i);
  // An odd last byte goes into the high half, as if paired with a zero byte.
  if (length % 2 != 0) sum_ += static_cast<DWORD>(bytes.U8(length - 1)) << 8;
  // Carries out of the low 16 bits are added back in, which is the end-around carry of
  // one's-complement addition.
  sum_ = (sum_ & 0xFFFF) + (sum_ >> 16);
}

void InternetChecksum::AddWord(WORD value) {
  sum_ += value;
  sum_ = (sum_ & 0xFFFF) + (sum_ >> 16);
}

WORD InternetChecksum::Value() const {
  DWORD folded = sum_;
  while ((folded >> 16) != 0) folded = (folded & 0xFFFF) + (folded >> 16);
  return static_cast<WORD>(~folded);
}

namespace {

// The sum with the checksum field taken as zero gives the value it should hold; the sum
// over everything is zero when it holds it.
ChecksumCheck Verify(InternetChecksum sum, const FrameView& message, DWORD checksumOffset) {
  // The copy keeps sum as an unchanged seed for the second pass.
  InternetChecksum whole = sum;
  whole.Add(message);
  ChecksumCheck check;
  if (whole.Value() == 0) {
    check.state = ChecksumCheck::kCorrect;
    return check;
  }
  // Skipping the two checksum bytes sums the message as if the field held zero.
  sum.Add(message.Slice(0, checksumOffset));
  sum.Add(message.From(checksumOffset + 2));
  check.state = ChecksumCheck::kIncorrect;
  check.expected = sum.Value();
  return check;
}

// The parent layer's pseudo-header; false when it gives none.
bool AskPseudoHeader(const LayerInput& input, PseudoHeader& pseudo) {
  DWORD used = 0;
  // The header is accepted only if the parent and its context exist, the handler returns
  // PS_SUCCESS, it fills exactly one PseudoHeader, and the address length is 4 or 16.
  return input.parent != nullptr && input.parentContext != nullptr &&
         input.parent->QueryHandler(input.parentContext, PA_QUERY_PSEUDO_HEADER, nullptr, 0, &pseudo, sizeof pseudo,
                                    &used) == PS_SUCCESS &&
         used == sizeof pseudo && (pseudo.addressLength == 4 || pseudo.addressLength == 16);
}

}  // namespace

ChecksumCheck CheckChecksum(const FrameView& bytes, DWORD claimedLength, DWORD checksumOffset) {
  ChecksumCheck check;
  // The claimed bytes must all be captured and must reach past the two-byte checksum field.
  if (!bytes.Has(claimedLength) || claimedLength < checksumOffset + 2) {
    check.state = ChecksumCheck::kNotCaptured;
    return check;
  }
  return Verify(InternetChecksum{}, bytes.Slice(0, claimedLength), checksumOffset);
}

ChecksumCheck CheckMessageChecksum(const LayerInput& input, DWORD checksumOffset) {
  PseudoHeader pseudo{};
  // Without a pseudo-header, every given byte counts as the message.
  if (!AskPseudoHeader(input, pseudo)) return CheckChecksum(input.bytes, input.bytes.Length(), checksumOffset);
  if (pseudo.whole == 0) return ChecksumCheck{ChecksumCheck::kFragment, 0};
  return CheckChecksum(input.bytes, pseudo.upperLength, checksumOffset);
}

ChecksumCheck CheckTransportChecksum(const LayerInput& input, BYTE protocolNumber, DWORD checksumOffset,
                                     bool zeroMeansNone) {
  ChecksumCheck check;
  PseudoHeader pseudo{};
  // Returns kNotChecked, the default state.
  if (!AskPseudoHeader(input, pseudo)) return check;
  const FrameView& message = input.bytes;
  // This test comes before the fragment test, so a zero UDP checksum over IPv4 reports
  // kNotComputed even for a fragment.
  if (zeroMeansNone && pseudo.addressLength == 4 && message.Has(checksumOffset + 2) &&
      message.U16(checksumOffset) == 0) {
    check.state = ChecksumCheck::kNotComputed;
    return check;
  }
  if (pseudo.whole == 0) {
    check.state = ChecksumCheck::kFragment;
    return check;
  }
  if (!message.Has(pseudo.upperLength) || pseudo.upperLength < checksumOffset + 2) {
    check.state = ChecksumCheck::kNotCaptured;
    return check;
  }
  InternetChecksum sum;
  sum.Add(FrameView(pseudo.source, pseudo.addressLength));
  sum.Add(FrameView(pseudo.destination, pseudo.addressLength));
  // The length enters as two 16-bit words, then the protocol number as a word with a zero high
  // byte. For UDP, a length of 0x24 adds 0x0000 and 0x0024, then 17.
  sum.AddWord(static_cast<WORD>(pseudo.upperLength >> 16));
  sum.AddWord(static_cast<WORD>(pseudo.upperLength));
  sum.AddWord(protocolNumber);
  return Verify(sum, message.Slice(0, pseudo.upperLength), checksumOffset);
}

void DescribeChecksum(FieldTree& tree, FieldNode* parent, FieldExtent extent, const ChecksumCheck& check) {
  const char* name = "Checksum Status";
  switch (check.state) {
    case ChecksumCheck::kCorrect: tree.Add(parent, extent, name, "[Checksum: correct]"); break;
    case ChecksumCheck::kIncorrect:
      tree.Add(parent, extent, name, "[Checksum: incorrect, should be 0x%04X]", check.expected);
      break;
    case ChecksumCheck::kNotCaptured:
      tree.Add(parent, extent, name, "[Checksum: not verified, the message was not captured whole]");
      break;
    case ChecksumCheck::kFragment:
      tree.Add(parent, extent, name, "[Checksum: not verified, the message is a fragment]");
      break;
    case ChecksumCheck::kNotComputed:
      tree.Add(parent, extent, name, "[Checksum: none, the sender did not compute one]");
      break;
    // kNotChecked adds no node.
    default: break;
  }
}

int AnswerPseudoHeader(const Query& query, const PseudoHeader& header) {
  // Rejects a missing or short output buffer. SetUsed reports the size, which AskPseudoHeader
  // requires to match exactly.
  if (query.out == nullptr || query.outLength < sizeof header) return PS_INVALID_PARAMETER;
  std::memcpy(query.out, &header, sizeof header);
  query.SetUsed(sizeof header);
  return PS_SUCCESS;
}

}  // namespace zv::decoder
