// Private helpers of the platform layer: the user's base directories and creating them.
#pragma once

#include <string>

namespace zv::platform {

// The user's home: $HOME when absolute (ignored in a privileged process), else the
// password database entry of the real user. Empty when neither is known.
std::string HomeDirectory();

// An XDG base directory: $<variable> when it holds an absolute path (ignored in a
// privileged process), else <home>/<belowHome>. Empty when no home is known.
std::string UserBaseDirectory(const char* variable, const char* belowHome);

// Creates a directory and its missing parents (new ones with mode 0700).
// True when the path is a directory afterwards.
bool MakeDirectories(const std::string& path);

// The part of a path before its last '/' ("/" for a file in the root, "." for a bare name).
std::string ParentDirectory(const std::string& path);

}  // namespace zv::platform
