// Host slot 19: requests from decoders to the capture driver.
#pragma once

#include "sdk/zvsdk.h"

// PS_NOT_INITIALIZED when the engine is not initialised, PS_FAILURE for an empty record or a
// wrong Size; otherwise the request goes to the capture driver, which fills BytesReturned
// and Result.
int PsDeviceIoControl(ZV_DEVICE_REQUEST* request);
