// A thin hold on libpq: a connection, its statements with their parameters
// bound (never spliced into the SQL), their results, its notifications.
// Errors are exceptions that say whether the connection is gone, so that a
// store can take a fresh one and try again.
#pragma once

#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

struct pg_conn;
struct pg_result;

class PgError : public std::runtime_error {
public:
    PgError(const std::string& message, std::string sqlState, bool connectionLost)
        : std::runtime_error(message), sqlState_(std::move(sqlState)),
          connectionLost_(connectionLost)
    {
    }
    const std::string& SqlState() const { return sqlState_; }
    bool ConnectionLost() const { return connectionLost_; }
    // Worth trying again on a fresh connection: the connection went, the
    // server is starting or stopping, or a transaction lost a race
    // (serialization failure, deadlock) and was rolled back whole.
    bool Retryable() const;

private:
    std::string sqlState_;
    bool connectionLost_;
};

// One parameter of a statement: text, bytes (sent as binary), or NULL.
class PgValue {
public:
    PgValue(long long number) : text_(std::to_string(number)) {}
    PgValue(const std::string& text) : text_(text) {}
    PgValue(const char* text) : text_(text) {}
    static PgValue Bytes(const std::string& bytes);
    static PgValue Null();
    const std::string* Text() const { return null_ ? nullptr : &text_; }
    bool Binary() const { return binary_; }

private:
    PgValue() = default;
    std::string text_;
    bool binary_ = false;
    bool null_ = false;
};

class PgResult {
public:
    explicit PgResult(pg_result* result) : result_(result) {}
    ~PgResult();
    PgResult(PgResult&& other) noexcept : result_(std::exchange(other.result_, nullptr)) {}
    PgResult& operator=(PgResult&&) = delete;
    PgResult(const PgResult&) = delete;
    PgResult& operator=(const PgResult&) = delete;

    int Rows() const;
    bool IsNull(int row, int column) const;
    // The value as it came: text, or the bytes of a binary result.
    std::string Text(int row, int column) const;
    long long Int(int row, int column) const;
    bool Bool(int row, int column) const;
    // Rows an UPDATE, INSERT or DELETE touched.
    long long Affected() const;

private:
    pg_result* result_;
};

// One row of a result, read as the stores read theirs.
struct PgRow {
    const PgResult& result;
    int row;
    bool IsNull(int column) const { return result.IsNull(row, column); }
    long long Int(int column) const { return result.Int(row, column); }
    std::string Text(int column) const { return result.Text(row, column); }
};

struct PgNotification {
    std::string channel;
    std::string payload;
};

class PgConnection {
public:
    // Connects (url as libpq takes it); throws PgError with libpq's reason,
    // which never quotes the password.
    PgConnection(const std::string& url, const std::string& applicationName);
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    PgResult Exec(const char* sql, std::initializer_list<PgValue> params = {},
                  bool binaryResult = false);
    // Several statements in one string, without parameters (a migration).
    void ExecScript(const std::string& sql);
    // Open and between transactions: fit to be used again.
    bool Reusable() const;
    bool InTransaction() const;
    int Socket() const;
    // Reads what the server sent without waiting, and gives the
    // notifications in it; throws PgError when the connection is gone.
    std::vector<PgNotification> Notifications();

private:
    [[noreturn]] void Fail(pg_result* result, const std::string& what);
    pg_conn* conn_ = nullptr;
};

// BEGIN ... COMMIT; rolled back unless committed.
class PgTransaction {
public:
    explicit PgTransaction(PgConnection& connection);
    ~PgTransaction();
    PgTransaction(const PgTransaction&) = delete;
    PgTransaction& operator=(const PgTransaction&) = delete;
    void Commit();

private:
    PgConnection& connection_;
    bool done_ = false;
};
