// Closing connections and switching the copying of their traffic on and off. The driver's
// answers to close and monitor requests are not reported: the next table read shows the
// true state.
#pragma once

#include <string>

#include "sdk/zvsdk.h"

// Each returns PS_NOT_INITIALIZED when the engine or the driver is not ready, else PS_SUCCESS.
int PsCloseConnection(DWORD connectionId);
int PsMonitorConnection(DWORD connectionId, bool on);
int PsMonitorApplication(const std::string& applicationPath, bool on);

// *monitored = whether the driver copies the application's traffic now; PS_FAILURE when
// the driver does not answer.
int PsQueryApplicationMonitored(const std::string& applicationPath, bool* monitored);

// The connection packets lost since the driver opened: *kernelDropped frames of monitored
// traffic the kernel had no room for, *queueDropped packets too many waiting to be read.
// PS_FAILURE when the driver does not answer.
int PsGetConnectionPacketsLost(DWORD* kernelDropped, DWORD* queueDropped);
