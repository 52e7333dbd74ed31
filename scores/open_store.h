// The store --db names: a PostgreSQL database by its URL, else a SQLite file.
#pragma once

#include <memory>
#include <string>

#include "scores/score_store.h"

// role names the process to the database ("serve", "worker", ...). Throws
// StoreError with the reason; a password is never in it.
std::unique_ptr<ScoreStore> ScoresOpenStore(const std::string& db, const std::string& role);
