// The engine's process-wide state: readiness, operating system facts, the program's data
// directory and the locks shared between the capture thread and the main thread.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>

#include "sdk/zvsdk.h"

constexpr size_t kStatusTextBufferSize = 256;
constexpr size_t kMainPathCapacity = 1024;  // characters, terminating NUL included

// The first step of bringing the engine up: operating system facts, the shared locks and
// the program data directory (read from the settings, or the default one stored there).
void InitializeEngineFacts();
// The last step of bringing the engine up.
void MarkEngineReady();

// True once PsInitialize succeeded; never cleared.
bool EngineReady();

// 1: the NT family (always, here). Version numbers come from uname.
BYTE EngineOsFamily();
DWORD EngineOsMajorVersion();
DWORD EngineOsMinorVersion();

// The program data directory (profiles, address book, extra decoders), without a
// trailing '/'; empty when none could be set up.
const std::string& MainPath();

std::mutex& InstanceLock();
std::mutex& ListenerLock();

// Where the text of PS_DRIVER_VERSION is built.
char* EngineStatusTextBuffer();
