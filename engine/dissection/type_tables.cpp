/*
 * Finds the "ETHERNET" or "IP" decoder by name and asks it, through QueryProtocol, for a pointer
 * to its type table or to the name of one value, then copies what comes back into the caller's
 * strings and vectors. QueryPointer holds the steps every lookup shares: find the protocol, query
 * with room for exactly one pointer, and reject a failing status, a short answer or a null
 * pointer. The tables are walked up to the first row whose name is null or empty, so each table
 * must end with such a row.
 */
#include "engine/dissection/type_tables.h"

#include "engine/dissection/protocol_query.h"
#include "engine/dissection/protocol_registry.h"

namespace {

constexpr const char* kEthernetProtocol = "ETHERNET";
constexpr const char* kIpProtocol = "IP";

// Asks the protocol of that name for an answer that is one pointer.
template <typename T>
bool QueryPointer(const char* protocolName, DWORD code, const void* in, DWORD inLength, const T** answer) {
  PROTOCOL_HANDLE protocol = nullptr;
  if (PsFindProtocol(&protocol, protocolName) != PS_SUCCESS) return false;
  const T* pointer = nullptr;
  DWORD used = 0;
  // The answer buffer is the local pointer itself, so the decoder writes a pointer value; `used`
  // below the pointer's size means it wrote less than a whole one.
  int status = QueryProtocol(protocol, code, in, inLength, &pointer, sizeof pointer, &used);
  if (status != PS_SUCCESS || used < sizeof pointer || pointer == nullptr) return false;
  *answer = pointer;
  return true;
}

bool HasText(const char* text) { return text != nullptr && text[0] != '\0'; }

}  // namespace

bool GetEthertypeTable(std::vector<TypeTableEntry>& entries) {
  // Emptied first, so a failed query leaves no entries from an earlier call.
  entries.clear();
  const ZV_ETHERTYPE_ENTRY* row = nullptr;
  if (!QueryPointer(kEthernetProtocol, PA_QUERY_ETHERTYPE_TABLE, nullptr, 0, &row)) return false;
  for (; HasText(row->Name); ++row) entries.push_back({row->Ethertype, row->Name});
  return true;
}

bool GetEthertypeName(WORD type, std::string& name) {
  // The decoder takes the EtherType high byte first: 0x0800 is sent as {0x08, 0x00}.
  const BYTE networkOrder[2] = {static_cast<BYTE>(type >> 8), static_cast<BYTE>(type & 0xFF)};
  const char* answer = nullptr;
  if (!QueryPointer(kEthernetProtocol, PA_QUERY_ETHERTYPE_NAME, networkOrder, sizeof networkOrder, &answer) ||
      !HasText(answer)) {
    return false;
  }
  name = answer;
  return true;
}

bool GetIpProtocolTable(std::vector<TypeTableEntry>& entries) {
  entries.clear();
  const ZV_IP_PROTOCOL_ENTRY* row = nullptr;
  if (!QueryPointer(kIpProtocol, PA_QUERY_IP_PROTOCOL_TABLE, nullptr, 0, &row)) return false;
  for (; HasText(row->Keyword); ++row) {
    // Rows with a nonzero Last are skipped; only rows with Last 0 are kept, using First as the
    // number.
    if (row->Last == 0) entries.push_back({row->First, row->Keyword});
  }
  return true;
}

bool GetIpProtocolName(BYTE number, std::string& name) {
  const char* answer = nullptr;
  if (!QueryPointer(kIpProtocol, PA_QUERY_IP_PROTOCOL_NAME, &number, sizeof number, &answer) || !HasText(answer)) {
    return false;
  }
  name = answer;
  return true;
}
