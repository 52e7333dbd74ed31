// The schema, as numbered migrations every store applies in order and
// records in schema_migrations. A migration is written once for all engines;
// the few words that differ between them are placeholders.
#pragma once

#include <string>
#include <vector>

enum SqlDialect { SQL_SQLITE, SQL_POSTGRES };

struct Migration {
    int version;
    const char* what;
    const char* sql; // {ID}: an identity primary key column; {BLOB}: bytes
};

const std::vector<Migration>& ScoresMigrations();
std::string ScoresMigrationSql(const Migration& migration, SqlDialect dialect);
