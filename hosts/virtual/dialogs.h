// The simulator's modal dialogs: built from their templates, driven by what
// the script asks, and recorded for tests.
#pragma once

#include <string>
#include <vector>

#include "platform/host.h"

// What a dialog does once it is initialised: its close request, or, in the
// Options dialog, checks for a speed and a sound choice and an OK click.
// Or none: it stays up, its loop running the message loop's steps (posted
// messages, events, time) until an event answers it or the run ends.
enum VirtualDialogActionKind { VIRTUAL_DIALOG_CLOSE, VIRTUAL_DIALOG_OPTIONS, VIRTUAL_DIALOG_WAIT };

// The action of the next dialog shown (once). A dialog shown without one
// is closed at once.
void VirtualDialogs_SetNextAction(VirtualDialogActionKind kind, int speed, int sound);

// Replaces the actions for tests: called after the initialisation with the
// dialog, which it may click and close. Null restores the actions.
// Once the action is taken, a dialog still up delivers the messages posted
// meanwhile, as its modal loop would; a quit asked for by then ends it
// without its close request (recorded as ended by the host), as the
// platform's loop ends; otherwise it gets its close request.
using VirtualDialogDriver = void (*)(HostWindow dialog, int templateId);
void VirtualDialogs_SetDriver(VirtualDialogDriver driver);

// A user's click on an item: an automatic radio button becomes checked
// (unchecking the others of its group), then the dialog procedure gets the
// command (notification 0, the item's handle).
void VirtualDialogs_Click(HostWindow dialog, int item);
// The dialog's close request (its close button).
void VirtualDialogs_Close(HostWindow dialog);
// The innermost dialog up; null when none is.
HostWindow VirtualDialogs_Top();

struct VirtualDialogItemState {
    int id;
    std::string text;
    int check;
};

struct VirtualDialogShown {
    int templateId;
    std::vector<VirtualDialogItemState> items; // as they were when it ended
    int result;
    bool endedByHost; // its procedure never ended it: the host did
};

std::vector<VirtualDialogShown> VirtualDialogs_Shown();
void VirtualDialogs_Reset();
