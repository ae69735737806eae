// "POP3": mail retrieval commands and replies, bound to port 110 by TCP and UDP.
#include "decoders/tcpipdecode/line_protocol.h"

namespace zv::tcpipdecode {

decoder::Protocol gPop3{"POP3", "Post Office Protocol - Version 3(POP3)", "POP3"};

namespace {
const LineProtocol kPop3Lines{gPop3, "POP3", "----- Post Office Protocol Ver 3.0(POP3) -----"};
}  // namespace

int RegisterPop3() { return LineProtocolEntries<kPop3Lines>::Register(); }

}  // namespace zv::tcpipdecode
