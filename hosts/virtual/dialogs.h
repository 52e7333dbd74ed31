// The simulator's modal dialogs: built from their templates, driven by what
// the script asks, and recorded for tests.
#pragma once

#include <string>
#include <vector>

#include "platform/host.h"

// What a dialog does once it is initialised: its close request, or, in the
// Options dialog, checks for a speed and a sound choice and an OK click.
enum SimDialogActionKind { SIM_DIALOG_CLOSE, SIM_DIALOG_OPTIONS };

// The action of the next dialog shown (once). A dialog shown without one
// is closed at once.
void SimDialogs_SetNextAction(SimDialogActionKind kind, int speed, int sound);

// Replaces the actions for tests: called after the initialisation with the
// dialog, which it may click and close. Null restores the actions.
using SimDialogDriver = void (*)(HostWindow dialog, int templateId);
void SimDialogs_SetDriver(SimDialogDriver driver);

// A user's click on an item: an automatic radio button becomes checked
// (unchecking the others of its group), then the dialog procedure gets the
// command (notification 0, the item's handle).
void SimDialogs_Click(HostWindow dialog, int item);
// The dialog's close request (its close button).
void SimDialogs_Close(HostWindow dialog);

struct SimDialogItemState {
    int id;
    std::string text;
    int check;
};

struct SimDialogShown {
    int templateId;
    std::vector<SimDialogItemState> items; // as they were when it ended
    int result;
    bool endedByHost; // its procedure never ended it: the host did
};

std::vector<SimDialogShown> SimDialogs_Shown();
void SimDialogs_Reset();
