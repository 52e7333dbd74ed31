// The window and dialog procedures the Windows host hands to the system: one
// entry point per window slot, each calling the portable procedure with its
// slot number.
#pragma once

#include <windows.h>

#include "platform/host.h"

extern "C" {
// The general one finds the slot from the window handle.
LRESULT CALLBACK Kob_FonctionFenetreGeneral(HWND window, UINT message, WPARAM first, LPARAM second);
LRESULT CALLBACK Kob_FonctionFenetreGeneral1(HWND window, UINT message, WPARAM first,
                                             LPARAM second);
LRESULT CALLBACK Kob_FonctionFenetreGeneral2(HWND window, UINT message, WPARAM first,
                                             LPARAM second);
LRESULT CALLBACK Kob_FonctionFenetreGeneral3(HWND window, UINT message, WPARAM first,
                                             LPARAM second);
LRESULT CALLBACK Kob_FonctionFenetreGeneral4(HWND window, UINT message, WPARAM first,
                                             LPARAM second);
LRESULT CALLBACK Kob_FonctionFenetreGeneral5(HWND window, UINT message, WPARAM first,
                                             LPARAM second);
INT_PTR CALLBACK Kob_FonctionDialogueGeneral1(HWND dialog, UINT message, WPARAM first,
                                              LPARAM second);
INT_PTR CALLBACK Kob_FonctionDialogueGeneral2(HWND dialog, UINT message, WPARAM first,
                                              LPARAM second);
INT_PTR CALLBACK Kob_FonctionDialogueGeneral3(HWND dialog, UINT message, WPARAM first,
                                              LPARAM second);
INT_PTR CALLBACK Kob_FonctionDialogueGeneral4(HWND dialog, UINT message, WPARAM first,
                                              LPARAM second);
INT_PTR CALLBACK Kob_FonctionDialogueGeneral5(HWND dialog, UINT message, WPARAM first,
                                              LPARAM second);
}

// Indexed by slot.
extern const WNDPROC windowEntryPoints[KOB_WINDOW_COUNT];
extern const DLGPROC dialogEntryPoints[KOB_WINDOW_COUNT];
