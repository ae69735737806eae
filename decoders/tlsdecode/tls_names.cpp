// TLS value names: versions (RFC 8446, RFC 5246, RFC 4346, RFC 2246, RFC 6101), content
// types and handshake types (RFC 8446 section 4, RFC 5246 section 7.4), extensions (RFC
// 6066, RFC 7301, RFC 8446 section 4.2 and the IANA registry) and cipher suites as the
// IANA registry names them, with GREASE values (RFC 8701).
#include "decoders/tlsdecode/tls_names.h"

namespace zv::tlsdecode {

namespace {

// One value and its display name; every table below is a plain array of these, searched from the
// front.
template <typename Key>
struct NameEntry {
  Key value;
  const char* name;
};

// Lookup scans the whole table in order and returns the first entry whose value matches, or
// `missing` when none does. N comes from the array type, so a table needs no terminating entry.
// For example, Lookup(kVersions, 0x0303, "Unknown") stops at the fourth entry and returns "TLS
// 1.2".
template <typename Key, size_t N>
const char* Lookup(const NameEntry<Key> (&table)[N], Key value, const char* missing) {
  for (const NameEntry<Key>& entry : table) {
    if (entry.value == value) return entry.name;
  }
  return missing;
}

// Keyed by the two-byte version as read. Any other value gets "Unknown" from TlsVersionName, a
// GREASE version included, since that function does no GREASE test.
const NameEntry<WORD> kVersions[] = {
    {0x0300, "SSL 3.0"}, {0x0301, "TLS 1.0"}, {0x0302, "TLS 1.1"}, {0x0303, "TLS 1.2"}, {0x0304, "TLS 1.3"},
};

// One-byte record content types. A value outside 20 to 24 gets "Unknown".
const NameEntry<BYTE> kContentTypes[] = {
    {20, "Change Cipher"}, {21, "Alert"}, {22, "Handshake"}, {23, "Application Data"}, {24, "Heartbeat"},
};

// Handshake types, with gaps such as 3, 6 and 7. HandshakeTypeName answers any missing value with
// an empty string, not "Unknown".
const NameEntry<BYTE> kHandshakeTypes[] = {
    {0, "Hello Request"},         {1, "Client Hello"},         {2, "Server Hello"},
    {4, "New Session Ticket"},    {5, "End Of Early Data"},    {8, "Encrypted Extensions"},
    {11, "Certificate"},          {12, "Server Key Exchange"}, {13, "Certificate Request"},
    {14, "Server Hello Done"},    {15, "Certificate Verify"},  {16, "Client Key Exchange"},
    {20, "Finished"},             {24, "Key Update"},
};

// Extension types. The last one, 65281, is 0xFF01. No entry here has the GREASE pattern, so
// ExtensionName's earlier GREASE test never hides a table name.
const NameEntry<WORD> kExtensions[] = {
    {0, "server_name"},
    {1, "max_fragment_length"},
    {5, "status_request"},
    {10, "supported_groups"},
    {11, "ec_point_formats"},
    {13, "signature_algorithms"},
    {16, "application_layer_protocol_negotiation"},
    {18, "signed_certificate_timestamp"},
    {21, "padding"},
    {22, "encrypt_then_mac"},
    {23, "extended_master_secret"},
    {27, "compress_certificate"},
    {35, "session_ticket"},
    {41, "pre_shared_key"},
    {42, "early_data"},
    {43, "supported_versions"},
    {44, "cookie"},
    {45, "psk_key_exchange_modes"},
    {49, "post_handshake_auth"},
    {50, "signature_algorithms_cert"},
    {51, "key_share"},
    {65281, "renegotiation_info"},
};

// Cipher suites by their two-byte code. None matches IsGrease (0x000A fails, because its bytes
// differ), so a GREASE suite is only ever named by CipherSuiteName's test before the lookup.
const NameEntry<WORD> kCipherSuites[] = {
    {0x0000, "TLS_NULL_WITH_NULL_NULL"},
    {0x0004, "TLS_RSA_WITH_RC4_128_MD5"},
    {0x0005, "TLS_RSA_WITH_RC4_128_SHA"},
    {0x000A, "TLS_RSA_WITH_3DES_EDE_CBC_SHA"},
    {0x0016, "TLS_DHE_RSA_WITH_3DES_EDE_CBC_SHA"},
    {0x002F, "TLS_RSA_WITH_AES_128_CBC_SHA"},
    {0x0032, "TLS_DHE_DSS_WITH_AES_128_CBC_SHA"},
    {0x0033, "TLS_DHE_RSA_WITH_AES_128_CBC_SHA"},
    {0x0035, "TLS_RSA_WITH_AES_256_CBC_SHA"},
    {0x0038, "TLS_DHE_DSS_WITH_AES_256_CBC_SHA"},
    {0x0039, "TLS_DHE_RSA_WITH_AES_256_CBC_SHA"},
    {0x003C, "TLS_RSA_WITH_AES_128_CBC_SHA256"},
    {0x003D, "TLS_RSA_WITH_AES_256_CBC_SHA256"},
    {0x0067, "TLS_DHE_RSA_WITH_AES_128_CBC_SHA256"},
    {0x006B, "TLS_DHE_RSA_WITH_AES_256_CBC_SHA256"},
    {0x008C, "TLS_PSK_WITH_AES_128_CBC_SHA"},
    {0x008D, "TLS_PSK_WITH_AES_256_CBC_SHA"},
    {0x009C, "TLS_RSA_WITH_AES_128_GCM_SHA256"},
    {0x009D, "TLS_RSA_WITH_AES_256_GCM_SHA384"},
    {0x009E, "TLS_DHE_RSA_WITH_AES_128_GCM_SHA256"},
    {0x009F, "TLS_DHE_RSA_WITH_AES_256_GCM_SHA384"},
    {0x00FF, "TLS_EMPTY_RENEGOTIATION_INFO_SCSV"},
    {0x1301, "TLS_AES_128_GCM_SHA256"},
    {0x1302, "TLS_AES_256_GCM_SHA384"},
    {0x1303, "TLS_CHACHA20_POLY1305_SHA256"},
    {0x1304, "TLS_AES_128_CCM_SHA256"},
    {0x1305, "TLS_AES_128_CCM_8_SHA256"},
    {0x5600, "TLS_FALLBACK_SCSV"},
    {0xC008, "TLS_ECDHE_ECDSA_WITH_3DES_EDE_CBC_SHA"},
    {0xC009, "TLS_ECDHE_ECDSA_WITH_AES_128_CBC_SHA"},
    {0xC00A, "TLS_ECDHE_ECDSA_WITH_AES_256_CBC_SHA"},
    {0xC012, "TLS_ECDHE_RSA_WITH_3DES_EDE_CBC_SHA"},
    {0xC013, "TLS_ECDHE_RSA_WITH_AES_128_CBC_SHA"},
    {0xC014, "TLS_ECDHE_RSA_WITH_AES_256_CBC_SHA"},
    {0xC023, "TLS_ECDHE_ECDSA_WITH_AES_128_CBC_SHA256"},
    {0xC024, "TLS_ECDHE_ECDSA_WITH_AES_256_CBC_SHA384"},
    {0xC027, "TLS_ECDHE_RSA_WITH_AES_128_CBC_SHA256"},
    {0xC028, "TLS_ECDHE_RSA_WITH_AES_256_CBC_SHA384"},
    {0xC02B, "TLS_ECDHE_ECDSA_WITH_AES_128_GCM_SHA256"},
    {0xC02C, "TLS_ECDHE_ECDSA_WITH_AES_256_GCM_SHA384"},
    {0xC02F, "TLS_ECDHE_RSA_WITH_AES_128_GCM_SHA256"},
    {0xC030, "TLS_ECDHE_RSA_WITH_AES_256_GCM_SHA384"},
    {0xC09C, "TLS_RSA_WITH_AES_128_CCM"},
    {0xC09D, "TLS_RSA_WITH_AES_256_CCM"},
    {0xC0AC, "TLS_ECDHE_ECDSA_WITH_AES_128_CCM"},
    {0xC0AD, "TLS_ECDHE_ECDSA_WITH_AES_256_CCM"},
    {0xCCA8, "TLS_ECDHE_RSA_WITH_CHACHA20_POLY1305_SHA256"},
    {0xCCA9, "TLS_ECDHE_ECDSA_WITH_CHACHA20_POLY1305_SHA256"},
    {0xCCAA, "TLS_DHE_RSA_WITH_CHACHA20_POLY1305_SHA256"},
};

}  // namespace

// True when both bytes are equal and each has low nibble A, which gives exactly sixteen values.
// For 0x1A1A, masking gives 0x0A0A and both bytes are 0x1A, so the result is true. For 0x0A1A, the
// mask also gives 0x0A0A, but 0x0A differs from 0x1A, so the result is false.
bool IsGrease(WORD value) { return (value & 0x0F0F) == 0x0A0A && (value >> 8) == (value & 0xFF); }

// The empty-string fallback for handshake types marks an unknown type, unlike the "Unknown" the
// other two return.
const char* TlsVersionName(WORD version) { return Lookup(kVersions, version, "Unknown"); }
const char* ContentTypeName(BYTE type) { return Lookup(kContentTypes, type, "Unknown"); }
const char* HandshakeTypeName(BYTE type) { return Lookup(kHandshakeTypes, type, ""); }

// The GREASE test runs first, so 0x2A2A reads "Reserved (GREASE)" instead of "Unknown".
const char* ExtensionName(WORD type) {
  if (IsGrease(type)) return "Reserved (GREASE)";
  return Lookup(kExtensions, type, "Unknown");
}

// This works the same way as ExtensionName: a GREASE suite such as 0x0A0A is named before the
// table is searched.
const char* CipherSuiteName(WORD suite) {
  if (IsGrease(suite)) return "Reserved (GREASE)";
  return Lookup(kCipherSuites, suite, "Unknown");
}

}  // namespace zv::tlsdecode
