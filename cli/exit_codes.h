// zvcli's exit codes, one per kind of failure so scripts can tell them apart.
#pragma once

enum ExitCode : int {
  kExitOk = 0,
  kExitFailure = 1,       // the engine or the capture failed
  kExitUsage = 2,         // bad command line
  kExitMissingFile = 3,   // an input file does not exist
  kExitBadFile = 4,       // an input file cannot be read or is malformed
  kExitWriteFailed = 5,   // an output file cannot be written
  kExitNoPermission = 6,  // no right to capture
};
