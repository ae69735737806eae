// The engine's connection to the capture driver's main device, and the one way every
// engine part sends it a request.
#pragma once

#include "platform/driver/capture_driver.h"
#include "sdk/zvsdk.h"

// Opens the main device and reads the driver mode: 0, 3 before PsInitialize, 4 when the
// device is missing or its mode cannot be read.
int PsOpenDriver();
// 3 before PsInitialize; else closes the main device if open, 0.
int PsCloseDriver();
// Asks the driver for its mode: 0, or 5 when refused (3 while the driver is closed).
int PsQueryDriverMode();

// A device-control request; true when the driver accepted it. Requests are answered at
// once, so nothing is left pending.
bool PsDriverRequest(zv::driver::DeviceHandle device, DWORD code, const void* in, DWORD inLength, void* out,
                     DWORD outLength, DWORD* bytesReturned);

zv::driver::DeviceHandle DriverHandle();
// 1 when adapters are bound on request and listed from the settings store.
BYTE DriverMode();
// 0 when the engine is ready and the driver open, else 3.
int RequireDriver();
