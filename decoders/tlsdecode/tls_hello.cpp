// TLS Client Hello and Server Hello bodies (RFC 8446 section 4.1.2, 4.1.3, RFC 5246 section
// 7.4.1.2, 7.4.1.3): version, random, session ID, the offered cipher suites or the chosen
// one, compression methods and the extensions, with the server name (RFC 6066 section 3),
// supported versions (RFC 8446 section 4.2.1) and application protocols (RFC 7301) decoded.
#include "decoders/tlsdecode/tls_hello.h"

#include "decoders/tlsdecode/tls_names.h"

namespace zv::tlsdecode {

using namespace zv::decoder;

namespace {

constexpr DWORD kRandomLength = 32;
constexpr WORD kServerNameExtension = 0;
constexpr WORD kAlpnExtension = 16;
constexpr WORD kSupportedVersionsExtension = 43;

constexpr FieldKey kHelloVersionKey{"tls.handshake.version", ZV_FIELD_UNSIGNED, "Hello version", nullptr};
constexpr FieldKey kSuiteKey{"tls.handshake.ciphersuite", ZV_FIELD_UNSIGNED, "Cipher Suite offered or chosen", nullptr};
constexpr FieldKey kExtensionKey{"tls.handshake.extension.type", ZV_FIELD_UNSIGNED, "Extension type", nullptr};
constexpr FieldKey kServerNameKey{"tls.handshake.extensions_server_name", ZV_FIELD_TEXT, "Server Name (SNI)",
                                  nullptr};
constexpr FieldKey kSupportedVersionKey{"tls.handshake.extensions.supported_version", ZV_FIELD_UNSIGNED,
                                        "Supported Version", nullptr};
constexpr FieldKey kAlpnKey{"tls.handshake.extensions_alpn_str", ZV_FIELD_TEXT, "ALPN Protocol", nullptr};

// Reads a body front to back; a length that runs past the body stops it.
struct Cursor {
  // Bound to the caller's view, so the cursor must not outlive the body it was built on.
  const FrameView& body;
  DWORD at = 0;
  // Once false, Skip leaves it false and does not move the cursor. Callers test it after each
  // Vector.
  bool ok = true;

  // The vector after a length of `lengthBytes` (1 or 2) bytes at the cursor.
  FrameView Vector(DWORD lengthBytes, DWORD& length) {
    // The length is read first, and the next line checks both the length bytes and the content.
    // With at 35, one length byte and a length of 32, bytes up to 68 must exist; the vector is
    // bytes 36 to 67 and the cursor moves to 68.
    length = lengthBytes == 1 ? body.U8(at) : body.U16(at);
    if (!body.Has(at + lengthBytes) || !body.Has(at + lengthBytes + length)) {
      ok = false;
      // On failure the cursor stays where it was and an empty view is returned.
      return FrameView();
    }
    at += lengthBytes;
    FrameView vector = body.Slice(at, length);
    at += length;
    return vector;
  }
  bool Skip(DWORD count) {
    ok = ok && body.Has(at + count);
    if (ok) at += count;
    return ok;
  }
};

// Walks the extensions after the cursor; visit(type, data, dataAt) with dataAt relative to
// the body. False when an extension runs past the list or the list past the body.
template <typename Visit>
bool WalkExtensions(Cursor& cursor, Visit visit) {
  DWORD listLength = 0;
  // This is taken before Vector moves the cursor. It is the body offset of the first extension,
  // just past the 2-byte list length; listAt + at is then each extension's type field, which
  // DescribeExtension treats as the extension's start.
  DWORD listAt = cursor.at + 2;
  FrameView list = cursor.Vector(2, listLength);
  if (!cursor.ok) return false;
  for (DWORD at = 0; at < listLength;) {
    // The 4-byte type and length header must fit in the list, and then the data that length
    // announces. A list of 10 bytes with one extension of length 6 ends the loop at 4 + 6 = 10.
    if (!list.Has(at + 4) || !list.Has(at + 4 + list.U16(at + 2))) return false;
    WORD type = list.U16(at);
    DWORD length = list.U16(at + 2);
    visit(type, list.Slice(at + 4, length), listAt + at);
    at += 4 + length;
  }
  return true;
}

FixedText<256> FirstServerName(const FrameView& data) {
  FixedText<256> name;
  // server_name_list length, name_type 0 (host_name), the name's length and the name.
  if (data.Has(5) && data.U8(2) == 0 && data.Has(5u + data.U16(3))) {
    CopyFrameText(name.text, sizeof name.text, data.Slice(5, data.U16(3)));
  }
  return name;
}

// Skips version, random and session ID; true when they fit.
bool SkipToSuites(Cursor& cursor) {
  DWORD length = 0;
  // The 2-byte version and the 32-byte random come before the session ID, whose length is a single
  // byte.
  if (!cursor.Skip(2 + kRandomLength)) return false;
  cursor.Vector(1, length);
  return cursor.ok;
}

// The nodes of one extension, at `at` of the layer.
void DescribeExtension(WORD type, const FrameView& data, DWORD at, bool fromClient, FieldTree& tree,
                       FieldNode* parent) {
  DWORD length = data.Length();
  FieldNode* node = tree.Add(parent, Bytes(at, 4 + length), "Extension", "Extension: %s (len=%u)",
                             ExtensionName(type), length);
  SetKey(tree.Add(node, Bytes(at, 2), "Type", "Type = %s (%u)", ExtensionName(type), static_cast<DWORD>(type)),
         kExtensionKey, type);
  tree.Add(node, Bytes(at + 2, 2), "Length", "Length = %u", length);
  if (type == kServerNameExtension && fromClient) {
    FixedText<256> name = FirstServerName(data);
    if (name.text[0] != '\0') {
      // The name starts 9 bytes into the extension: 4 for the type and length, 2 for the list
      // length, 1 for the name type and 2 for the name length. Its node covers the rest of the
      // data.
      SetTextKey(tree.Add(node, Bytes(at + 9, length - 5), "Server Name", "Server Name = %s", name.c_str()),
                 kServerNameKey, name.c_str());
    }
  } else if (type == kSupportedVersionsExtension) {
    // A client's list starts with a 1-byte length, while a server's extension holds one version
    // with no length. Client data 04 03 04 03 03 gives versions at 1 and 3: 0x0304 and 0x0303.
    DWORD first = fromClient ? 1 : 0;
    for (DWORD i = first; i + 2 <= length; i += 2) {
      WORD version = data.U16(i);
      SetKey(tree.Add(node, Bytes(at + 4 + i, 2), "Supported Version", "Supported Version = %s (0x%04X)",
                      IsGrease(version) ? "Reserved (GREASE)" : TlsVersionName(version), static_cast<DWORD>(version)),
             kSupportedVersionKey, version);
    }
  } else if (type == kAlpnExtension) {
    // Starting at 2 skips the 2-byte list length. Each protocol is a 1-byte length and that many
    // bytes, and the loop stops at the first one that runs past the data.
    for (DWORD i = 2; i < length && data.Has(i + 1 + data.U8(i));) {
      DWORD protocolLength = data.U8(i);
      FixedText<3 * 255 + 1> protocol;
      CopyFrameText(protocol.text, sizeof protocol.text, data.Slice(i + 1, protocolLength));
      SetTextKey(tree.Add(node, Bytes(at + 4 + i, 1 + protocolLength), "ALPN Protocol", "ALPN Protocol = %s",
                          protocol.c_str()),
                 kAlpnKey, protocol.c_str());
      i += 1 + protocolLength;
    }
  }
}

// Callers first check that the body holds 35 bytes: version, random and the session ID length
// byte. The session ID bytes themselves are not checked here.
void DescribeVersionAndRandom(const FrameView& body, DWORD at, FieldTree& tree, FieldNode* node) {
  WORD version = body.U16(0);
  SetKey(tree.Add(node, Bytes(at, 2), "Version", "Version = %s (0x%04X)", TlsVersionName(version),
                  static_cast<DWORD>(version)),
         kHelloVersionKey, version);
  FixedText<2 * kRandomLength + 1> random;
  static const char kDigits[] = "0123456789abcdef";
  // Each random byte becomes two lowercase digits, high half first (0xA7 becomes "a7"), filling 64
  // characters before the terminator.
  for (DWORD i = 0; i < kRandomLength; ++i) {
    random.text[2 * i] = kDigits[body.U8(2 + i) >> 4];
    random.text[2 * i + 1] = kDigits[body.U8(2 + i) & 0x0F];
  }
  tree.Add(node, Bytes(at + 2, kRandomLength), "Random", "Random = %s", random.c_str());
  DWORD sessionLength = body.U8(2 + kRandomLength);
  tree.Add(node, Bytes(at + 2 + kRandomLength, 1 + sessionLength), "Session ID", "Session ID: %u bytes",
           sessionLength);
}

void DescribeExtensions(Cursor& cursor, DWORD at, bool fromClient, FieldTree& tree, FieldNode* node) {
  // A hello whose body ends after the compression methods has no extension list, and this is not
  // an error.
  if (cursor.at >= cursor.body.Length()) return;  // a hello without extensions
  DWORD listAt = cursor.at;
  tree.Add(node, Bytes(at + listAt, 2), "Extensions Length", "Extensions Length = %u",
           static_cast<DWORD>(cursor.body.U16(listAt)));
  bool fits = WalkExtensions(cursor, [&](WORD type, const FrameView& data, DWORD dataAt) {
    DescribeExtension(type, data, at + dataAt, fromClient, tree, node);
  });
  // A failure is passed on through the cursor so that EndBody adds a Malformed node.
  if (!fits) cursor.ok = false;
}

// Ends a body's description: a Malformed node when a length ran past a whole body.
void EndBody(const Cursor& cursor, const char* message, DWORD at, bool whole, FieldTree& tree, FieldNode* node) {
  // A body that is not whole was cut by the segment, so running short there is expected and is not
  // marked.
  if (!cursor.ok && whole) {
    tree.Malformed(node, Bytes(at + cursor.at, cursor.body.Length() - cursor.at), "a length in the %s runs past it",
                   message);
  }
}

}  // namespace

// The list ends with nullptr; TlsKeys in tls.cpp copies entries up to it.
const FieldKey* const kHelloKeys[] = {&kHelloVersionKey,     &kSuiteKey, &kExtensionKey, &kServerNameKey,
                                      &kSupportedVersionKey, &kAlpnKey,  nullptr};

FixedText<256> ClientHelloServerName(const FrameView& body) {
  FixedText<256> name;
  Cursor cursor{body};
  DWORD length = 0;
  // Version, random and session ID, then the suites and compression methods, are skipped in turn.
  // Any length that runs past the body leaves the name empty.
  if (!SkipToSuites(cursor)) return name;
  cursor.Vector(2, length);
  cursor.Vector(1, length);
  if (!cursor.ok || cursor.at >= body.Length()) return name;
  WalkExtensions(cursor, [&](WORD type, const FrameView& data, DWORD) {
    // Only the first server_name extension is used; later ones are ignored once a name is found.
    if (type == kServerNameExtension && name.text[0] == '\0') name = FirstServerName(data);
  });
  return name;
}

bool ServerHelloSuite(const FrameView& body, WORD& suite) {
  Cursor cursor{body};
  // The chosen suite directly follows the session ID, and only its 2 bytes must fit.
  if (!SkipToSuites(cursor) || !body.Has(cursor.at + 2)) return false;
  suite = body.U16(cursor.at);
  return true;
}

void DescribeClientHello(const FrameView& body, DWORD at, bool whole, FieldTree& tree, FieldNode* node) {
  Cursor cursor{body};
  // Below 35 bytes not even the version, random and session ID length fit, so only a Malformed
  // node can be added.
  if (!body.Has(2 + kRandomLength + 1)) {
    cursor.ok = false;
    EndBody(cursor, "Client Hello", at, whole, tree, node);
    return;
  }
  DescribeVersionAndRandom(body, at, tree, node);
  DWORD length = 0;
  if (SkipToSuites(cursor)) {
    DWORD suitesAt = cursor.at;
    FrameView suites = cursor.Vector(2, length);
    if (cursor.ok) {
      FieldNode* list = tree.Add(node, Bytes(at + suitesAt, 2 + length), "Cipher Suites",
                                 "Cipher Suites (%u suites)", length / 2);
      for (DWORD i = 0; i + 2 <= length; i += 2) {
        WORD suite = suites.U16(i);
        SetKey(tree.Add(list, Bytes(at + suitesAt + 2 + i, 2), "Cipher Suite", "Cipher Suite = %s (0x%04X)",
                        CipherSuiteName(suite), static_cast<DWORD>(suite)),
               kSuiteKey, suite);
      }
      DWORD methodsAt = cursor.at;
      cursor.Vector(1, length);
      if (cursor.ok) {
        tree.Add(node, Bytes(at + methodsAt, 1 + length), "Compression Methods", "Compression Methods: %u", length);
        DescribeExtensions(cursor, at, true, tree, node);
      }
    }
  }
  EndBody(cursor, "Client Hello", at, whole, tree, node);
}

void DescribeServerHello(const FrameView& body, DWORD at, bool whole, FieldTree& tree, FieldNode* node) {
  Cursor cursor{body};
  if (!body.Has(2 + kRandomLength + 1)) {
    cursor.ok = false;
    EndBody(cursor, "Server Hello", at, whole, tree, node);
    return;
  }
  DescribeVersionAndRandom(body, at, tree, node);
  // A server sends one suite and one compression byte, so 3 bytes must fit after the session ID.
  if (SkipToSuites(cursor) && body.Has(cursor.at + 3)) {
    WORD suite = body.U16(cursor.at);
    SetKey(tree.Add(node, Bytes(at + cursor.at, 2), "Cipher Suite", "Cipher Suite = %s (0x%04X)",
                    CipherSuiteName(suite), static_cast<DWORD>(suite)),
           kSuiteKey, suite);
    tree.Add(node, Bytes(at + cursor.at + 2, 1), "Compression Method", "Compression Method = %u",
             static_cast<DWORD>(body.U8(cursor.at + 2)));
    // Moves past the suite and compression byte so that the extensions are read from the right
    // place.
    cursor.Skip(3);
    DescribeExtensions(cursor, at, false, tree, node);
  } else {
    cursor.ok = false;
  }
  EndBody(cursor, "Server Hello", at, whole, tree, node);
}

}  // namespace zv::tlsdecode
