/*
 * Thin wrappers over dlopen, dlsym and dlclose that accept a null handle. Every symbol is bound at
 * load, so a missing one fails in the load call.
 */
#include "platform/dynamic_library.h"

#include <dlfcn.h>

namespace zv::platform {

void* LoadDynamicLibrary(const std::string& path, std::string* error) {
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr && error != nullptr) {
    const char* reason = dlerror();
    *error = reason != nullptr ? reason : "cannot load " + path;
  }
  return library;
}

void* FindLibrarySymbol(void* library, const char* name) {
  if (library == nullptr) return nullptr;
  return dlsym(library, name);
}

void UnloadDynamicLibrary(void* library) {
  if (library != nullptr) dlclose(library);
}

}  // namespace zv::platform
