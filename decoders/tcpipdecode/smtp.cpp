// "SMTP": mail transfer commands and replies, bound to port 25 by TCP and UDP.
#include "decoders/tcpipdecode/line_protocol.h"

namespace zv::tcpipdecode {

decoder::Protocol gSmtp{"SMTP", "Simple Mail Transfer(SMTP)", "SMTP"};

namespace {
const LineProtocol kSmtpLines{gSmtp, "SMTP", "----- Simple Mail Transfer -----"};
}  // namespace

int RegisterSmtp() { return LineProtocolEntries<kSmtpLines>::Register(); }

}  // namespace zv::tcpipdecode
