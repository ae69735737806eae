// Starting the engine for a command: messages go to stderr, decoders are loaded.
#pragma once

// PS_SUCCESS when the engine is up with its decoders; otherwise the failing status,
// already reported on stderr.
int StartCommandLineEngine();
