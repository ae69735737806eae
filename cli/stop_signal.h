// Ctrl-C and SIGTERM for commands that run until stopped: the signal only makes a
// descriptor readable, which the command waits on beside its work.
#pragma once

// Installs the handlers; the descriptor becomes readable on the first signal. -1 when no
// descriptor could be made.
int InstallStopSignals();
