// Keys of the settings store used by the engine and the windows.
#pragma once

constexpr const char* kZelvoranKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Talvenor\\Zelvoran";
constexpr const char* kZelvoranSettingsKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Talvenor\\Zelvoran\\settings";
constexpr const char* kMainPathValue = "MainPath";
