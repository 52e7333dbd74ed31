#include "scores/pg_connection.h"

#include <libpq-fe.h>

#include <cstdlib>

namespace {

// libpq's reason on one line, for a log that has one line an event.
std::string Trimmed(const char* message)
{
    std::string text;
    for (const char* c = message != nullptr ? message : ""; *c != '\0'; ++c) {
        if (*c == '\n' || *c == '\t') {
            if (!text.empty() && text.back() != ' ')
                text += ' ';
        } else {
            text += *c;
        }
    }
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text.empty() ? "unknown error" : text;
}

bool ConnectionClass(const std::string& state)
{
    // 08: connection exceptions; 57P01..57P03: the server shutting down,
    // crashed, or not yet taking connections.
    return state.rfind("08", 0) == 0 || state == "57P01" || state == "57P02" || state == "57P03";
}

// NOTICEs (a table that exists already) are not ours to print.
void DropNotice(void*, const char*) {}

} // namespace

bool PgError::Retryable() const
{
    return connectionLost_ || ConnectionClass(sqlState_) || sqlState_ == "40001" ||
           sqlState_ == "40P01";
}

PgValue PgValue::Bytes(const std::string& bytes)
{
    PgValue value;
    value.text_ = bytes;
    value.binary_ = true;
    return value;
}

PgValue PgValue::Null()
{
    PgValue value;
    value.null_ = true;
    return value;
}

PgResult::~PgResult()
{
    if (result_ != nullptr)
        PQclear(result_);
}

int PgResult::Rows() const
{
    return PQntuples(result_);
}

bool PgResult::IsNull(int row, int column) const
{
    return PQgetisnull(result_, row, column) != 0;
}

std::string PgResult::Text(int row, int column) const
{
    return std::string(PQgetvalue(result_, row, column),
                       static_cast<size_t>(PQgetlength(result_, row, column)));
}

long long PgResult::Int(int row, int column) const
{
    return std::strtoll(PQgetvalue(result_, row, column), nullptr, 10);
}

bool PgResult::Bool(int row, int column) const
{
    return PQgetvalue(result_, row, column)[0] == 't';
}

long long PgResult::Affected() const
{
    return std::strtoll(PQcmdTuples(result_), nullptr, 10);
}

PgConnection::PgConnection(const std::string& url, const std::string& applicationName)
{
    // Ours come first: what the URL says overrides them. Keepalives tell a
    // connection to a machine that vanished from one that is only quiet.
    const char* keywords[] = {"connect_timeout",
                              "application_name",
                              "keepalives_idle",
                              "keepalives_interval",
                              "keepalives_count",
                              "dbname",
                              nullptr};
    const char* values[] = {"10", applicationName.c_str(), "30", "10", "3", url.c_str(), nullptr};
    // Twice when the server takes connections and refused ours: it may
    // have just come up (a restart) between our try and our look.
    for (int attempt = 0;; ++attempt) {
        conn_ = PQconnectdbParams(keywords, values, 1);
        if (conn_ == nullptr)
            throw PgError("out of memory", "", true);
        if (PQstatus(conn_) == CONNECTION_OK)
            break;
        const std::string reason = Trimmed(PQerrorMessage(conn_));
        PQfinish(conn_);
        conn_ = nullptr;
        // A server that takes connections and refused ours (a wrong
        // password, no such database) will refuse it again: only one that
        // is not answering or not ready yet is worth waiting for.
        const PGPing ping = PQpingParams(keywords, values, 1);
        const bool waitable = ping == PQPING_REJECT || ping == PQPING_NO_RESPONSE;
        if (waitable || attempt > 0)
            throw PgError(reason, "", waitable);
    }
    PQsetNoticeProcessor(conn_, DropNotice, nullptr);
}

PgConnection::~PgConnection()
{
    if (conn_ != nullptr)
        PQfinish(conn_);
}

void PgConnection::Fail(pg_result* result, const std::string& what)
{
    std::string state;
    std::string reason;
    if (result != nullptr) {
        if (const char* code = PQresultErrorField(result, PG_DIAG_SQLSTATE))
            state = code;
        reason = Trimmed(PQresultErrorMessage(result));
        PQclear(result);
    } else {
        reason = Trimmed(PQerrorMessage(conn_));
    }
    const bool lost = PQstatus(conn_) == CONNECTION_BAD || ConnectionClass(state);
    throw PgError(what + ": " + reason, state, lost);
}

PgResult PgConnection::Exec(const char* sql, std::initializer_list<PgValue> params,
                            bool binaryResult)
{
    std::vector<const char*> values;
    std::vector<int> lengths, formats;
    for (const PgValue& param : params) {
        const std::string* text = param.Text();
        values.push_back(text != nullptr ? text->data() : nullptr);
        lengths.push_back(text != nullptr ? static_cast<int>(text->size()) : 0);
        formats.push_back(param.Binary() ? 1 : 0);
    }
    pg_result* result =
        PQexecParams(conn_, sql, static_cast<int>(values.size()), nullptr, values.data(),
                     lengths.data(), formats.data(), binaryResult ? 1 : 0);
    const ExecStatusType status = result != nullptr ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        Fail(result, "PostgreSQL");
    return PgResult(result);
}

void PgConnection::ExecScript(const std::string& sql)
{
    pg_result* result = PQexec(conn_, sql.c_str());
    const ExecStatusType status = result != nullptr ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        Fail(result, "PostgreSQL");
    PQclear(result);
}

bool PgConnection::Reusable() const
{
    return PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) == PQTRANS_IDLE;
}

bool PgConnection::InTransaction() const
{
    const PGTransactionStatusType status = PQtransactionStatus(conn_);
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR;
}

int PgConnection::Socket() const
{
    return PQsocket(conn_);
}

std::vector<PgNotification> PgConnection::Notifications()
{
    if (PQconsumeInput(conn_) == 0 || PQstatus(conn_) != CONNECTION_OK)
        throw PgError("PostgreSQL: " + Trimmed(PQerrorMessage(conn_)), "", true);
    std::vector<PgNotification> notifications;
    while (PGnotify* notify = PQnotifies(conn_)) {
        notifications.push_back({notify->relname, notify->extra != nullptr ? notify->extra : ""});
        PQfreemem(notify);
    }
    return notifications;
}

PgTransaction::PgTransaction(PgConnection& connection) : connection_(connection)
{
    connection_.Exec("BEGIN");
}

PgTransaction::~PgTransaction()
{
    if (done_ || !connection_.InTransaction())
        return;
    try {
        connection_.Exec("ROLLBACK");
    } catch (const PgError&) {
        // Gone with the connection, which the pool then drops.
    }
}

void PgTransaction::Commit()
{
    connection_.Exec("COMMIT");
    done_ = true;
}
