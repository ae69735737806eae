// The reason of the calling thread's last failure, and the driver's own reports.
#pragma once

#include <string>

#include "platform/driver/capture_driver.h"

namespace zv::driver {

// Always returns false, so a failing path can end with `return Fail(...)`.
bool Fail(DriverError error, const std::string& text);
void ClearLastError();

// Hands a text to the diagnostic handler.
void Report(const std::string& text);

}  // namespace zv::driver
