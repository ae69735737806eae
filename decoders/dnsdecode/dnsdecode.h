// The DNS decoder library: the one protocol "DNS" (RFC 1034, RFC 1035).
#pragma once

namespace zv::dnsdecode {

int RegisterDns();

}  // namespace zv::dnsdecode
