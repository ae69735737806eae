// Loading shared libraries by full path.
#pragma once

#include <string>

namespace zv::platform {

// dlopen(RTLD_NOW | RTLD_LOCAL). Returns null on failure, with the reason in *error.
void* LoadDynamicLibrary(const std::string& path, std::string* error = nullptr);
void* FindLibrarySymbol(void* library, const char* name);
void UnloadDynamicLibrary(void* library);

}  // namespace zv::platform
