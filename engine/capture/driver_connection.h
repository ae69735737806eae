// The engine's connection to the capture driver's main device, and the one way every
// engine part sends it a request.
#pragma once

#include "platform/driver/capture_driver.h"
#include "sdk/zvsdk.h"

// Opens the main device and reads the driver mode: PS_SUCCESS, PS_NOT_INITIALIZED before
// PsInitialize, PS_CANNOT_OPEN_DRIVER when the device is missing or its mode cannot be read.
int PsOpenDriver();
// PS_NOT_INITIALIZED before PsInitialize; else closes the main device if open, PS_SUCCESS.
int PsCloseDriver();
// Asks the driver for its mode: PS_SUCCESS, or PS_CANNOT_QUERY_DRIVER_MODE when refused
// (PS_NOT_INITIALIZED while the driver is closed).
int PsQueryDriverMode();

// A device-control request; true when the driver accepted it. Requests are answered at
// once, so nothing is left pending.
bool PsDriverRequest(zv::driver::DeviceHandle device, DWORD code, const void* in, DWORD inLength, void* out,
                     DWORD outLength, DWORD* bytesReturned);

zv::driver::DeviceHandle DriverHandle();
// 1 when adapters are bound on request and listed from the settings store.
BYTE DriverMode();
// PS_SUCCESS when the engine is ready and the driver open, else PS_NOT_INITIALIZED.
int RequireDriver();
