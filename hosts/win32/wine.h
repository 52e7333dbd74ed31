// Whether the program runs under Wine, where some services differ: its Beep
// is silent, and its plain Sleep is the more precise of its waits.
#pragma once

// True when the program runs under Wine, whose ntdll exports its version.
bool Win32RunsUnderWine();
