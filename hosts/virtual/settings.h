// The virtual-time host's settings store: keys and named values held in
// memory with the registry's meaning, and the text of the `--settings` file
// (one `NAME=VALUE` a line, values under SETTINGS_KEY_PATH), which the
// simulator reads and writes (sim/settings_file.h).
#pragma once

#include <string>
#include <vector>

// Forgets every key, value and logged write; writes succeed again.
void VirtualSettings_Reset();
// Makes every later write fail: HOST_SETTING_NO_KEY (the key cannot be
// created or opened) or HOST_SETTING_FAILED (the value cannot be set);
// HOST_SETTING_OK lets writes succeed again.
void VirtualSettings_FailWrites(int failure);

// Forgets every key and value, as a missing settings file has none.
void VirtualSettings_Empty();

// Stores a value's bytes as they are (a NUL is part of them only if given),
// creating its key.
void VirtualSettings_Put(const char* keyPath, const char* name, const std::string& bytes);
// A value's stored bytes; false when the key or the value does not exist.
bool VirtualSettings_Get(const char* keyPath, const char* name, std::string* bytes);

struct VirtualSettingWrite {
    std::string keyPath;
    std::string name;
    std::string bytes;
    int result; // what Host_WriteSetting returned
};
// Every Host_WriteSetting call since the last reset, in order.
std::vector<VirtualSettingWrite> VirtualSettings_Writes();

struct VirtualSettingsError {
    int line; // 1-based; 0 when the file could not be read at all
    std::string reason;
};

// Replaces the store by the values of a settings file's text. A malformed
// line (no '=', an empty name, a NUL or other control byte) leaves the store
// unchanged and gives false with the line's number.
bool VirtualSettings_ParseText(const std::string& text, VirtualSettingsError* error);
// The settings file's text for the values under SETTINGS_KEY_PATH, in the
// order they were first stored; each value without its terminating NUL.
std::string VirtualSettings_FormatText();
