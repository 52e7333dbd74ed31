#include "scores/open_store.h"

#include "scores/database_url.h"
#include "scores/postgres_store.h"
#include "scores/sqlite_store.h"

std::unique_ptr<ScoreStore> ScoresOpenStore(const std::string& db, const std::string& role)
{
    if (ScoresIsPostgresUrl(db))
        return std::make_unique<PostgresScoreStore>(db, "vorlax-scores " + role);
    return std::make_unique<SqliteScoreStore>(db);
}
