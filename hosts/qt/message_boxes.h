// The message boxes the host shows (Host_MessageBox).
#pragma once

// Answers every box that is up as its escape button would: the session is
// ending and nobody is to be waited for. Window thread.
void QtCloseMessageBoxes();
