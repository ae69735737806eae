// The web decoder library: "HTTP" (HTTP/1.x messages, RFC 9112), "FTP" (the control
// connection, RFC 959) and "FTP-DATA" (its data connections). TCP hands them ports 80,
// 21 and 20 by name; HTTP also asks TCP for port 8080.
#pragma once

#include "sdk/decoder.h"

namespace zv::webdecode {

extern decoder::Protocol gHttp;
extern decoder::Protocol gFtp;
extern decoder::Protocol gFtpData;

int RegisterHttp();
int RegisterFtp();
int RegisterFtpData();

}  // namespace zv::webdecode
