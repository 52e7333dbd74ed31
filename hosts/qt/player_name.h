// The name a game is submitted under, checked before it is sent: the score
// server takes 1 to 20 printable characters, neither first nor last a space.
#pragma once

#include <QString>

// True for a name the server takes; otherwise false and `reason` says why,
// as the name dialog shows it. Refuses at least everything the server
// refuses, so a name let through here is never sent back with a 400.
bool QtCheckPlayerName(const QString& name, QString* reason);
