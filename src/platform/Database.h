// The application's database: an SQLite connection. Statements are prepared
// once and take every outside value as a bound parameter; texts go in and
// come out as GBK (the file itself holds UTF-8). Failures are values: FALSE,
// an error code, an empty text.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/CString.h"
#include "platform/WinTypes.h"

struct sqlite3;
struct sqlite3_stmt;

// One value of a row: NULL, an integer, a real number or a text.
class CDbValue
{
public:
    enum Type { typeNull, typeInteger, typeReal, typeText };

    CDbValue() = default;
    static CDbValue Null() { return CDbValue(); }
    static CDbValue Integer(int64_t n);
    static CDbValue Real(double d);
    static CDbValue Text(const CString& s);

    Type GetType() const { return m_type; }
    BOOL IsNull() const { return m_type == typeNull; }
    int64_t GetInteger() const { return m_nValue; }
    double GetReal() const { return m_dValue; }
    const CString& GetText() const { return m_strValue; }

    friend bool operator==(const CDbValue& a, const CDbValue& b);

private:
    Type m_type = typeNull;
    int64_t m_nValue = 0;
    double m_dValue = 0.0;
    CString m_strValue;
};

typedef std::vector<CDbValue> CDbRow;

// What Step returns.
constexpr int DB_ROW = 1;    // a result row is ready
constexpr int DB_DONE = 0;   // the statement ran to its end
constexpr int DB_ERROR = -1; // it failed (a refused insert among others)

// A prepared statement of a CDatabase; used by one thread at a time and
// finalised before its database closes.
class CDbStatement
{
public:
    CDbStatement() = default;
    ~CDbStatement();
    CDbStatement(const CDbStatement&) = delete;
    CDbStatement& operator=(const CDbStatement&) = delete;

    BOOL IsPrepared() const { return m_pStmt != nullptr; }
    int GetParameterCount() const;

    // Parameters count from 1. FALSE for an index the statement lacks.
    BOOL Bind(int nIndex, const CDbValue& value);
    // Binds the row's values to parameters 1, 2, ...; FALSE when the row's
    // length is not the statement's parameter count.
    BOOL BindRow(const CDbRow& row);
    BOOL ClearBindings();

    // DB_ROW, DB_DONE or DB_ERROR.
    int Step();
    // Ready to step again (bindings stay).
    void Reset();
    // Binds the row, steps once and resets: TRUE when the statement ran.
    BOOL ExecuteRow(const CDbRow& row);

    // Columns of the current row, from 0.
    int GetColumnCount() const;
    CDbValue GetColumn(int nCol) const;
    int64_t GetColumnInteger(int nCol) const;
    double GetColumnReal(int nCol) const;
    CString GetColumnText(int nCol) const;
    BOOL IsColumnNull(int nCol) const;

    void Finalize();

private:
    friend class CDatabase;
    sqlite3_stmt* m_pStmt = nullptr;
};

class CDatabase
{
public:
    CDatabase() = default;
    ~CDatabase();
    CDatabase(const CDatabase&) = delete;
    CDatabase& operator=(const CDatabase&) = delete;

    // Opens (creating when missing) the database file at a system path, its
    // folders made first. FALSE when it cannot be opened or is already open.
    BOOL Open(const CString& strPath);
    // An in-memory database (tests, scratch work).
    BOOL OpenInMemory();
    void Close();
    BOOL IsOpen() const { return m_pDb != nullptr; }

    // Prepares one statement (its text holds no outside value: those are
    // the '?' parameters). FALSE on a syntax error or a closed database.
    BOOL Prepare(const char* pszSql, CDbStatement& stmt);
    // Prepares, binds the values, runs to the end; TRUE when it ran.
    BOOL Execute(const char* pszSql, const CDbRow& params = CDbRow());
    // Runs a script of fixed statements (schema), no parameters.
    BOOL ExecuteScript(const char* pszSql);

    BOOL BeginTransaction();
    BOOL CommitTransaction();
    BOOL RollbackTransaction();

    // The text of the last failure on this connection ("" when none).
    CString GetLastError() const;
    // Rows changed by the last insert, update or delete.
    int GetChanges() const;
    BOOL TableExists(const char* pszTable);

private:
    BOOL OpenUtf8(const char* pszPath);
    sqlite3* m_pDb = nullptr;
};
