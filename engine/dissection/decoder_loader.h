// Loading the decoder libraries: the delivered ones next to the program, then the extra
// "*.zva" decoders of the program data directory.
#pragma once

#include <string>
#include <vector>

// Loads every decoder library, binds the protocols and builds the protocol tree.
// PS_NOT_INITIALIZED when the engine is not ready, else PS_SUCCESS.
int PsLoadProtocolAnalysts();
// Loads one library by path; a library that cannot be loaded is skipped.
void PsLoadProtocolAnalyst(const std::string& path);

// The delivered decoders' paths, resolved against the program's directory, in load order.
std::vector<std::string> DeliveredDecoderPaths();
// The "*.zva" files of a directory (any letter case), sorted by name.
std::vector<std::string> ExtraDecoderPaths(const std::string& directory);
