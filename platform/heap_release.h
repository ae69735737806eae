// Giving the C heap's free memory back to the system.
#pragma once

namespace zv::platform {

// After many small blocks were freed (a window's packets), the allocator keeps their pages
// for reuse and the program's resident size stays where it was; this hands the free pages
// back. A no-op where the C library has no such call.
void ReleaseFreeHeapMemory();

}  // namespace zv::platform
