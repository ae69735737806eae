// The DNS decoder library: the one protocol "DNS".
#pragma once

namespace zv::dnsdecode {

int RegisterDns();

}  // namespace zv::dnsdecode
