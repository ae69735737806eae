// Names of TLS values (the IANA TLS parameters registry): versions, record content types,
// handshake message types, extensions and cipher suites.
#pragma once

#include "sdk/decoder.h"

namespace zv::tlsdecode {

const char* TlsVersionName(WORD version);       // "TLS 1.2"; "Unknown"
const char* ContentTypeName(BYTE type);         // "Handshake"
const char* HandshakeTypeName(BYTE type);       // "Client Hello"; empty for an unknown type
const char* ExtensionName(WORD type);           // "server_name"
const char* CipherSuiteName(WORD suite);        // "TLS_AES_128_GCM_SHA256"
// RFC 8701: values of the form 0x?A?A kept for GREASE.
bool IsGrease(WORD value);

}  // namespace zv::tlsdecode
