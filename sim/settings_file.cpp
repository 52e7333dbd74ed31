#include "sim/settings_file.h"

#include "app/safe_file.h"

bool SimSettings_Load(const char* path, VirtualSettingsError* error)
{
    std::string text, reason;
    bool missing = false;
    if (!ReadInputFileIfAny(path, SETTINGS_LIMIT_BYTES, &text, &missing, &reason)) {
        if (error)
            *error = VirtualSettingsError{0, reason};
        return false;
    }
    if (missing) {
        VirtualSettings_Empty();
        return true;
    }
    return VirtualSettings_ParseText(text, error);
}

bool SimSettings_Save(const char* path, std::string* reason)
{
    return ReplaceFileWhole(path, VirtualSettings_FormatText(), reason);
}
