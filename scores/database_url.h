// What --db names: a SQLite file, or a PostgreSQL database by its URL
// (postgresql://[USER[:PASSWORD]@]HOST[:PORT][/DBNAME][?KEY=VALUE&...]).
// A URL may carry a password: it is shown only redacted, in every message.
#pragma once

#include <string>

bool ScoresIsPostgresUrl(const std::string& db);
// The URL with its password (in the user part or as a password= or
// sslpassword= parameter) replaced by ***; anything else as it is.
std::string ScoresRedactDatabase(const std::string& db);
// The password the URL carries, or empty.
std::string ScoresDatabasePassword(const std::string& db);
// Overwrites the password in a program argument with x's, so that the
// process list does not show it from then on.
void ScoresHidePasswordInArgument(char* argument);
// text with every appearance of the URL's password replaced by ***: for a
// library's message, should it ever quote one.
std::string ScoresRedactText(const std::string& text, const std::string& db);
