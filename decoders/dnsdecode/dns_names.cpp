// The names the DNS decoder shows for header and record values: opcodes and response
// codes (RFC 1035 section 4.1.1), record types and query types (RFC 1035 sections 3.2.2
// and 3.2.3) and classes (RFC 1035 section 3.2.4).
#include "decoders/dnsdecode/dns_names.h"

namespace zv::dnsdecode {

namespace {

// Every value missing from a table is shown with this exact text; DescribeDns in dns.cpp searches
// node texts for "Unsupported" to attach its RFC reference, so changing the word breaks that link.
constexpr const char* kUnsupported = "Unsupported";

struct NamedValue {
  DWORD value;
  const char* name;
};

// Scans the rows in order and returns the first match, so a duplicate value would hide later rows.
// Any value not listed gives kUnsupported.
template <size_t N>
const char* Lookup(const NamedValue (&table)[N], DWORD value) {
  for (const NamedValue& row : table) {
    if (row.value == value) return row.name;
  }
  return kUnsupported;
}

// An opcode is bits 6-3 of the first flags byte. For example, 0x28 gives (0x28 >> 3) & 0x0F = 5,
// which is not listed and so shows "Unsupported".
const NamedValue kOpcodes[] = {{0, "Query"}, {1, "IQuery"}, {2, "Status"}};

// Callers pass flags & 0x0F, so codes 6 to 15 fall through to "Unsupported".
const NamedValue kRcodes[] = {
    {0, "No error condition"}, {1, "Format error"},    {2, "Server Failure"},
    {3, "Name error"},         {4, "Not Implemented"}, {5, "Refused"},
};

// Types 28 and 33 have their data decoded in dns_record_data.cpp but are still named "Unsupported"
// here.
const NamedValue kTypes[] = {
    {1, "Host Address"},
    {2, "Authoritative Name Server"},
    {3, "Mail Destination"},
    {4, "Mail Forwarder"},
    {5, "Canonical Name"},
    {6, "Marks the start of a zone of authority"},
    {7, "Mailbox Domain Name"},
    {8, "Mail Group Member"},
    {9, "Mail Rename Domain Name"},
    {10, "null PR"},
    {11, "Well Known Service Description"},
    {12, "Domain Name Pointer"},
    {13, "Host Infomation"},
    {14, "Mailbox or Mail List Information"},
    {15, "Mail Exchange"},
    {16, "Text Strings"},
    {252, "Request for a Transfer of an Entire Zone"},
    {253, "Request for Mailbox-related Records"},
    {254, "Request for Mail Agent RRs"},
    {255, "Request for All Records"},
};

// Values are compared whole, so a class with its top bit set, such as 0x8001, shows "Unsupported".
const NamedValue kClasses[] = {
    {1, "the Internet"}, {2, "the CSNET Class"}, {3, "the CHAOS Class"}, {4, "Hesiod"},
};

}  // namespace

const char* DnsOpcodeName(DWORD opcode) { return Lookup(kOpcodes, opcode); }
const char* DnsRcodeName(DWORD rcode) { return Lookup(kRcodes, rcode); }
const char* DnsTypeName(DWORD type) { return Lookup(kTypes, type); }
const char* DnsClassName(DWORD dnsClass) { return Lookup(kClasses, dnsClass); }

}  // namespace zv::dnsdecode
