// The score server's address as the player gives it (`--scores URL`, or the
// stored ScoreServer value): plain http, a host, a port if not 80, perhaps a
// path the server is mounted under; nothing else.
#pragma once

#include <QString>
#include <QUrl>

// True and the base every request's path is put after (no trailing slash),
// or false and `error` says what is wrong with it, a sentence.
bool QtScoreServerAddress(const QString& text, QUrl* base, QString* error);
// How the address is named to the player: host and port.
QString QtScoreServerName(const QUrl& base);
