/*
 * Adds the question and resource records of a WINS message to the field tree, walking from byte
 * 12. DescribeWinsSections reads the counts from the header and calls DescribeQuestion and then
 * DescribeResource once per announced record. Each of these moves a shared position, passed by
 * reference, past its record, and returns false to end the whole walk. DescribeResource hands the
 * RDATA to DescribeRdata, which picks by record type between 6-byte name entries, 4-byte
 * addresses, a name, and raw bytes.
 */
#include "decoders/tcpipdecode/netbios_name.h"
#include "decoders/tcpipdecode/wins.h"

namespace zv::tcpipdecode {

using namespace zv::decoder;

namespace {

// The 12-byte header holds the counts that DescribeWinsSections reads at offsets 4, 6, 8 and 10,
// so the first question starts right after it.
constexpr DWORD kSectionsStart = 12;
constexpr DWORD kQuestionFixedLength = 4;   // type, class
constexpr DWORD kResourceFixedLength = 10;  // type, class, TTL, RDATA length
constexpr DWORD kNameEntryLength = 6;       // flags, owner address

enum : WORD {
  kTypeAddress = 0x0001,
  kTypeNameServer = 0x0002,
  kTypeNull = 0x000A,
  kTypeGeneralName = 0x0020,
  kTypeNodeStatus = 0x0021,
  kClassInternet = 0x0001,
};

// Indexed by the two bits below the group bit of a name entry's flags, so every value 0 to 3 has a
// text.
const char* const kOwnerNodeTypes[4] = {"B node", "P node", "M node", "Reserved for future use"};

const char* QuestionTypeText(WORD type) {
  switch (type) {
    case kTypeGeneralName: return "Question type = NetBIOS General Name Service";
    case kTypeNodeStatus: return "Question type = NetBIOS Node Status";
    default: return "Question type = Unknown";
  }
}

const char* ResourceTypeName(WORD type) {
  switch (type) {
    case kTypeAddress: return "IP Address";
    case kTypeNameServer: return "Name Server";
    case kTypeNull: return "NULL";
    case kTypeGeneralName: return "NetBIOS General Name Service";
    case kTypeNodeStatus: return "NetBIOS Node Status";
    default: return "Unknown";
  }
}

// False when the question runs beyond the message; then nothing is added.
bool DescribeQuestion(const FrameView& message, DWORD& position, FieldTree& tree, FieldNode* top) {
  NetbiosName name = ReadNetbiosName(message, position);
  // Both the name and the 4 bytes of type and class must lie in the message before any node is
  // added, so a cut question leaves no partial node.
  if (!name.complete || !message.Has(name.end + kQuestionFixedLength)) return false;
  DWORD nameLength = name.end - position;
  FieldNode* node = tree.Add(top, Bytes(position, nameLength + kQuestionFixedLength), "Question Section",
                             "Question Section - %s", name.text.c_str());
  tree.Add(node, Bytes(position, nameLength), "Question name", "Question name = %s", name.text.c_str());
  tree.Add(node, Bytes(name.end, 2), "Question type", "%s", QuestionTypeText(message.U16(name.end)));
  tree.Add(node, Bytes(name.end + 2, 2), "Question class", "%s",
           message.U16(name.end + 2) == kClassInternet ? "Question class = Internet class"
                                                       : "Question class = Unknown");
  position = name.end + kQuestionFixedLength;
  return true;
}

// One group per whole 6-byte entry of the RDATA.
void DescribeNameEntries(const FrameView& rdata, DWORD rdataStart, FieldTree& tree, FieldNode* record) {
  // Only whole entries are shown. A 14-byte RDATA gives entries at 0 and 6, and its last 2 bytes
  // are left out.
  for (DWORD entry = 0; entry + kNameEntryLength <= rdata.Length(); entry += kNameEntryLength) {
    WORD flags = rdata.U16(entry);
    DWORD start = rdataStart + entry;
    FieldNode* node = tree.Add(record, Bytes(start, 2), "Resource Record Flags", "Resource Record Flags = %u(0x%04X)",
                               flags, flags);
    // These extents are in bits, so start * 8 is the top bit of the flags word. Bit 15 (0x8000)
    // tells group from unique, and bits 14 and 13 pick the owner type: flags 0x2000 give (0x2000
    // >> 13) & 3 = 1, a P node.
    tree.Add(node, FieldExtent{start * 8, 1}, "", "Flags: %s = %s", BitString(flags, 15, 15, 16).c_str(),
             (flags & 0x8000) != 0 ? "Group NetBIOS name" : "Unique NetBIOS name");
    tree.Add(node, FieldExtent{start * 8 + 1, 2}, "", "Flags: %s = %s", BitString(flags, 13, 14, 16).c_str(),
             kOwnerNodeTypes[(flags >> 13) & 3]);
    tree.Add(node, FieldExtent{start * 8 + 3, 13}, "", "Flags: %s = Reserved", BitString(flags, 0, 12, 16).c_str());
    tree.Add(record, Bytes(start + 2, 4), "Owner IP Address", "Owner IP Address = %s",
             IpAddressText(rdata.U32(entry + 2)).c_str());
  }
}

void DescribeRdata(const FrameView& message, WORD type, DWORD rdataStart, DWORD rdataLength, FieldTree& tree,
                   FieldNode* record) {
  FrameView rdata = message.Slice(rdataStart, rdataLength);
  if (type == kTypeGeneralName) {
    DescribeNameEntries(rdata, rdataStart, tree, record);
  } else if (type == kTypeAddress) {
    // Each whole 4 bytes of RDATA is one address, and a remainder under 4 bytes is not shown.
    for (DWORD offset = 0; offset + 4 <= rdata.Length(); offset += 4) {
      tree.Add(record, Bytes(rdataStart + offset, 4), "NSD IP Address", "NSD IP Address = %s",
               IpAddressText(rdata.U32(offset)).c_str());
    }
  } else if (type == kTypeNameServer) {
    // The name is read within the message, so its pointers may lead to earlier names.
    NetbiosName name = ReadNetbiosName(message.Slice(0, rdataStart + rdata.Length()), rdataStart);
    // The node runs from the RDATA start to where the name reading stopped.
    tree.Add(record, Bytes(rdataStart, name.end - rdataStart), "NSD Name", "NSD Name = %s", name.text.c_str());
  } else {
    tree.Add(record, Bytes(rdataStart, rdata.Length()), "RDATA", "RDATA");
  }
}

// False when the record's name or fixed fields run beyond the message.
bool DescribeResource(const FrameView& message, DWORD& position, FieldTree& tree, FieldNode* top) {
  NetbiosName name = ReadNetbiosName(message, position);
  // The 10 fixed bytes must follow the name, but the RDATA is only cut to the message by Slice in
  // DescribeRdata, not checked here.
  if (!name.complete || !message.Has(name.end + kResourceFixedLength)) return false;
  DWORD fixed = name.end;
  WORD type = message.U16(fixed);
  WORD rdataLength = message.U16(fixed + 8);
  DWORD rdataStart = fixed + kResourceFixedLength;
  // The record spans from its name to the end of its RDATA. A name at 12 ending at 46 gives RDATA
  // at 56; with an RDATA length of 6 the record is 56 + 6 - 12 = 50 bytes.
  DWORD recordLength = rdataStart + rdataLength - position;
  FieldNode* node = tree.Add(top, Bytes(position, recordLength), "Resource Section", "Resource Section - %s",
                             name.text.c_str());
  tree.Add(node, Bytes(position, fixed - position), "Resource record name", "Resource record = %s",
           name.text.c_str());
  tree.Add(node, Bytes(fixed, 2), "Resource record type", "Resource record type = %s", ResourceTypeName(type));
  tree.Add(node, Bytes(fixed + 2, 2), "Resource record class", "Resource record class = %s",
           message.U16(fixed + 2) == kClassInternet ? "Internet class" : "Unknown");
  DWORD ttl = message.U32(fixed + 4);
  tree.Add(node, Bytes(fixed + 4, 4), "TTL", "Time To Live(Milliseconds) = %u(%X)", ttl, ttl);
  tree.Add(node, Bytes(fixed + 8, 2), "RDATA length", "RDATA length = %u(%X)", rdataLength, rdataLength);
  DescribeRdata(message, type, rdataStart, rdataLength, tree, node);
  // The next record is found from the announced RDATA length, even when the RDATA shown was
  // shorter.
  position = rdataStart + rdataLength;
  return true;
}

}  // namespace

void DescribeWinsSections(const FrameView& message, FieldTree& tree, FieldNode* top) {
  DWORD position = kSectionsStart;
  // The question count is at offset 4.
  DWORD questions = message.U16(4);
  for (DWORD i = 0; i < questions; ++i) {
    // One question that runs beyond the message ends the walk, because the position of anything
    // after it is unknown.
    if (!DescribeQuestion(message, position, tree, top)) return;
  }
  // The answer, authority and additional counts are added as DWORDs, so three counts of 65535 sum
  // to 196605 without wrapping.
  DWORD records = DWORD{message.U16(6)} + message.U16(8) + message.U16(10);
  for (DWORD i = 0; i < records; ++i) {
    if (!DescribeResource(message, position, tree, top)) return;
  }
}

}  // namespace zv::tcpipdecode
