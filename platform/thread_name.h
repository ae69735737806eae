// Names the calling thread, as `top -H`, `ps -L` and debuggers show it.
#pragma once

namespace zv::platform {

// At most 15 bytes of the name are kept; a failure is ignored (the name is a courtesy).
void NameThisThread(const char* name);

}  // namespace zv::platform
