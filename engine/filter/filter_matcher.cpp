/*
 * Decides whether one packet passes a compiled FilterProgram. Matches or MatchesTree first gathers
 * the packet's field values into fields_. Evaluate then walks the program's nodes from root, and
 * each test node is decided by Holds, which asks fields_ whether an occurrence of the field
 * satisfies the relation. Comparisons are typed: integers for numbers, times and IPv4, byte order
 * with prefixes for IPv6, and plain byte order otherwise. Gathering must come before evaluating,
 * since Holds reads only what the last gathering stored.
 */
#include "engine/filter/filter_matcher.h"

#include <algorithm>
#include <cstring>

#include "engine/dissection/analysis_pass.h"
#include "engine/dissection/field_nodes.h"

namespace {

// <0, 0, >0 as a value compares with a literal; bytes in order, then the shorter first.
int CompareBytes(const BYTE* bytes, size_t length, const std::vector<BYTE>& literal) {
  size_t common = std::min(length, literal.size());
  int order = common == 0 ? 0 : std::memcmp(bytes, literal.data(), common);
  if (order != 0) return order;
  // {1,2} against {1,2,3}: the two common bytes are equal, so the shorter value orders first and
  // the result is -1.
  return length < literal.size() ? -1 : (length > literal.size() ? 1 : 0);
}

bool PrefixEqual(const BYTE* bytes, size_t length, const FilterLiteral& literal) {
  // A value of another length, such as 4 bytes against a 16-byte literal, never matches.
  if (length != literal.bytes.size()) return false;
  // A 20-bit prefix compares 2 whole bytes, then the top 4 bits of the third under mask 0xF0.
  unsigned whole = literal.prefixBits / 8;
  unsigned rest = literal.prefixBits % 8;
  if (std::memcmp(bytes, literal.bytes.data(), whole) != 0) return false;
  if (rest == 0) return true;
  BYTE mask = static_cast<BYTE>(0xFF << (8 - rest));
  return (bytes[whole] & mask) == (literal.bytes[whole] & mask);
}

bool Contains(const BYTE* bytes, size_t length, const std::vector<BYTE>& part) {
  // An empty part is found in every value, even an empty one.
  if (part.empty()) return true;
  return std::search(bytes, bytes + length, part.begin(), part.end()) != bytes + length;
}

// <0, 0, >0: how the value compares with the literal; `equal` also honours prefixes.
struct Comparison {
  int order;
  bool equal;
};

Comparison Compare(DWORD type, const FieldValue& value, const FilterLiteral& literal) {
  switch (type) {
    case ZV_FIELD_IPV4: {
      // A /24 prefix gives the mask 0xFFFFFF00, and a prefix of 0 gives mask 0, so every address
      // is equal. Ordering ignores the prefix and compares whole addresses.
      uint64_t mask = literal.prefixBits == 0 ? 0 : (~uint64_t{0} << (32 - literal.prefixBits)) & 0xFFFFFFFFu;
      int order = value.number < literal.number ? -1 : (value.number > literal.number ? 1 : 0);
      return {order, (value.number & mask) == (literal.number & mask)};
    }
    case ZV_FIELD_UNSIGNED:
    case ZV_FIELD_TIME: {
      // Below number is less, above last is greater, and anything between counts as equal. So 8050
      // equals the range 8000..8080, and that is how set ranges work for 'in'.
      int order = value.number < literal.number ? -1 : (value.number > literal.last ? 1 : 0);
      return {order, order == 0};
    }
    case ZV_FIELD_IPV6: {
      int order = CompareBytes(value.bytes, value.length, literal.bytes);
      return {order, PrefixEqual(value.bytes, value.length, literal)};
    }
    default: {
      int order = CompareBytes(value.bytes, value.length, literal.bytes);
      return {order, order == 0};
    }
  }
}

bool MatchesPattern(const regex_t& regex, const FieldValue& value) {
  // REG_STARTEND: the value's bytes as they are, zero bytes included, with no copy.
  static const char kEmpty[] = "";
  // Under REG_STARTEND, rm_so and rm_eo bound the text. kEmpty gives regexec a valid pointer when
  // the value has no bytes.
  regmatch_t span{0, static_cast<regoff_t>(value.length)};
  const char* text = value.bytes != nullptr ? reinterpret_cast<const char*>(value.bytes) : kEmpty;
  return regexec(&regex, text, 1, &span, REG_STARTEND) == 0;
}

bool ValueMatches(const FilterTest& test, const FieldValue& value) {
  DWORD type = test.field.type;
  switch (test.relation) {
    // contains uses only the first literal, and matches uses only the compiled regex. in is true
    // when any set member compares equal.
    case FilterRelation::kContains: return Contains(value.bytes, value.length, test.values.front().bytes);
    case FilterRelation::kMatches: return MatchesPattern(*test.regex, value);
    case FilterRelation::kIn:
      return std::any_of(test.values.begin(), test.values.end(),
                         [&](const FilterLiteral& member) { return Compare(type, value, member).equal; });
    default: break;
  }
  // Plain comparisons use the single literal. kPresent and kNotEqual are decided in Holds, so here
  // they fall to false.
  Comparison comparison = Compare(type, value, test.values.front());
  switch (test.relation) {
    case FilterRelation::kEqual: return comparison.equal;
    case FilterRelation::kLess: return comparison.order < 0;
    case FilterRelation::kLessOrEqual: return comparison.order <= 0;
    case FilterRelation::kGreater: return comparison.order > 0;
    case FilterRelation::kGreaterOrEqual: return comparison.order >= 0;
    default: return false;
  }
}

}  // namespace

void GatherPacketFields(PacketFields& fields, ZV_CATPURE_DATA_PACKET* packet, const PacketPlace& place,
                        bool needsTree) {
  ZV_PACKET_FIELD_NODE* first = nullptr;
  // A failed build leaves only the frame keys.
  if (needsTree && PsGetPacketFieldTree(packet, &first) != PS_SUCCESS) first = nullptr;
  fields.Adopt(packet, place, first);
}

bool FilterMatcher::Matches(const FilterProgram& program, ZV_CATPURE_DATA_PACKET* packet, const PacketPlace& place) {
  ZV_PACKET_FIELD_NODE* first = nullptr;
  // Without needsFieldTree no tree is built, and a failed build leaves only the host's keys. Adopt
  // hands the tree to fields_, which frees it at its next gathering.
  if (program.needsFieldTree && PsGetPacketKeyTree(packet, &first) != PS_SUCCESS) first = nullptr;
  fields_.Adopt(packet, place, first);
  // A program with no nodes matches nothing.
  return !program.nodes.empty() && Evaluate(program, program.root);
}

bool FilterMatcher::MatchesTree(const FilterProgram& program, const ZV_CATPURE_DATA_PACKET* packet,
                                const PacketPlace& place, const ZV_PACKET_FIELD_NODE* first) {
  // Gather, unlike Adopt, leaves the tree owned by the caller.
  fields_.Gather(packet, place, first);
  return !program.nodes.empty() && Evaluate(program, program.root);
}

bool FilterMatcher::Evaluate(const FilterProgram& program, size_t index) const {
  const FilterNode& node = program.nodes[index];
  switch (node.kind) {
    // The right side is skipped once the left decides. A kTest node's left is an index into tests,
    // not into nodes.
    case FilterNode::Kind::kAnd: return Evaluate(program, node.left) && Evaluate(program, node.right);
    case FilterNode::Kind::kOr: return Evaluate(program, node.left) || Evaluate(program, node.right);
    case FilterNode::Kind::kNot: return !Evaluate(program, node.left);
    default: return Holds(program.tests[node.left]);
  }
}

bool FilterMatcher::Holds(const FilterTest& test) const {
  auto present = [](const FieldValue&) { return true; };
  // The predicate accepts every value, so this only asks whether the field occurs at all.
  if (test.relation == FilterRelation::kPresent) return fields_.Any(test.field, present);
  if (test.relation == FilterRelation::kNotEqual) {
    // Present, and no occurrence equal: a comparison on an absent field is false.
    return fields_.Any(test.field, present) && !fields_.Any(test.field, [&](const FieldValue& value) {
      return Compare(test.field.type, value, test.values.front()).equal;
    });
  }
  return fields_.Any(test.field, [&](const FieldValue& value) { return ValueMatches(test, value); });
}
