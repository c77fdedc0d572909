/*
 * Wraps an SQLite connection so that callers work with GBK texts, typed values and plain return
 * codes. A database object opens the connection and compiles SQL into a statement object, which
 * binds a row of values, steps through the results, hands out columns and is reset for the next
 * row. Texts are converted to UTF-8 on the way in and back to GBK on the way out. SQLite's error
 * codes are reduced to FALSE or DB_ERROR, so the reason for a failure has to be fetched from the
 * connection before another call on it replaces it.
 */
#include "platform/Database.h"

#include <sqlite3.h>

#include <string>

#include "platform/Gbk.h"
#include "platform/SystemPath.h"

// ---------------------------------------------------------------------------
// CDbValue

CDbValue CDbValue::Integer(int64_t n)
{
    CDbValue v;
    v.m_type = typeInteger;
    v.m_nValue = n;
    return v;
}

CDbValue CDbValue::Real(double d)
{
    CDbValue v;
    v.m_type = typeReal;
    v.m_dValue = d;
    return v;
}

CDbValue CDbValue::Text(const CString& s)
{
    CDbValue v;
    v.m_type = typeText;
    v.m_strValue = s;
    return v;
}

// Only the field that belongs to the type is compared. Two NULLs are equal here, unlike in SQL,
// while Integer(1) and Real(1.0) differ because their types do.
bool operator==(const CDbValue& a, const CDbValue& b)
{
    if (a.m_type != b.m_type) return false;
    switch (a.m_type) {
    case CDbValue::typeNull: return true;
    case CDbValue::typeInteger: return a.m_nValue == b.m_nValue;
    case CDbValue::typeReal: return a.m_dValue == b.m_dValue;
    case CDbValue::typeText: return a.m_strValue == b.m_strValue;
    }
    return false;
}

// ---------------------------------------------------------------------------
// CDbStatement

CDbStatement::~CDbStatement()
{
    Finalize();
}

void CDbStatement::Finalize()
{
    if (m_pStmt) sqlite3_finalize(m_pStmt);
    // Cleared so that a second call, such as the destructor's after an explicit Finalize, finds
    // nothing to release.
    m_pStmt = nullptr;
}

int CDbStatement::GetParameterCount() const
{
    return m_pStmt ? sqlite3_bind_parameter_count(m_pStmt) : 0;
}

// SQLite refuses to bind to a statement that has been stepped and not reset, so Reset comes
// between the last Step and the next Bind.
BOOL CDbStatement::Bind(int nIndex, const CDbValue& value)
{
    if (!m_pStmt || nIndex < 1 || nIndex > GetParameterCount()) return FALSE;
    int rc = SQLITE_ERROR;
    switch (value.GetType()) {
    case CDbValue::typeNull: rc = sqlite3_bind_null(m_pStmt, nIndex); break;
    case CDbValue::typeInteger: rc = sqlite3_bind_int64(m_pStmt, nIndex, value.GetInteger()); break;
    case CDbValue::typeReal: rc = sqlite3_bind_double(m_pStmt, nIndex, value.GetReal()); break;
    case CDbValue::typeText: {
        const std::string utf8 = GbkToUtf8(value.GetText());
        // SQLITE_TRANSIENT makes SQLite take its own copy, which is needed because utf8 is
        // destroyed at the end of this case, before the statement is stepped.
        rc = sqlite3_bind_text64(m_pStmt, nIndex, utf8.data(), utf8.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        break;
    }
    }
    return rc == SQLITE_OK;
}

BOOL CDbStatement::BindRow(const CDbRow& row)
{
    // An empty row passes for a statement without parameters, which is what Execute relies on with
    // its default argument.
    if (!m_pStmt || static_cast<int>(row.size()) != GetParameterCount()) return FALSE;
    for (size_t i = 0; i < row.size(); ++i)
        if (!Bind(static_cast<int>(i) + 1, row[i])) return FALSE;
    return TRUE;
}

BOOL CDbStatement::ClearBindings()
{
    return m_pStmt && sqlite3_clear_bindings(m_pStmt) == SQLITE_OK;
}

int CDbStatement::Step()
{
    if (!m_pStmt) return DB_ERROR;
    const int rc = sqlite3_step(m_pStmt);
    if (rc == SQLITE_ROW) return DB_ROW;
    if (rc == SQLITE_DONE) return DB_DONE;
    return DB_ERROR;
}

void CDbStatement::Reset()
{
    if (m_pStmt) sqlite3_reset(m_pStmt);
}

BOOL CDbStatement::ExecuteRow(const CDbRow& row)
{
    if (!BindRow(row)) {
        // A statement left in the middle of its results refuses new bindings; resetting it here
        // lets the next ExecuteRow succeed.
        Reset();
        return FALSE;
    }
    // Result rows are stepped over and dropped, so a statement that returns rows also runs to its
    // end. The outcome is held in rc across the Reset.
    int rc = Step();
    while (rc == DB_ROW) rc = Step();
    Reset();
    return rc == DB_DONE;
}

int CDbStatement::GetColumnCount() const
{
    return m_pStmt ? sqlite3_column_count(m_pStmt) : 0;
}

CDbValue CDbStatement::GetColumn(int nCol) const
{
    if (!m_pStmt || nCol < 0 || nCol >= GetColumnCount()) return CDbValue::Null();
    switch (sqlite3_column_type(m_pStmt, nCol)) {
    case SQLITE_INTEGER: return CDbValue::Integer(sqlite3_column_int64(m_pStmt, nCol));
    case SQLITE_FLOAT: return CDbValue::Real(sqlite3_column_double(m_pStmt, nCol));
    case SQLITE_NULL: return CDbValue::Null();
    // Blobs land here too and are read as text. The type is asked before any value is read, since
    // a converting read leaves SQLite's type answer undefined.
    default: return CDbValue::Text(GetColumnText(nCol));
    }
}

// SQLite converts on reading: the text "12" gives 12 and NULL gives 0. IsColumnNull tells a stored
// 0 from a NULL.
int64_t CDbStatement::GetColumnInteger(int nCol) const
{
    if (!m_pStmt || nCol < 0 || nCol >= GetColumnCount()) return 0;
    return sqlite3_column_int64(m_pStmt, nCol);
}

double CDbStatement::GetColumnReal(int nCol) const
{
    if (!m_pStmt || nCol < 0 || nCol >= GetColumnCount()) return 0.0;
    return sqlite3_column_double(m_pStmt, nCol);
}

CString CDbStatement::GetColumnText(int nCol) const
{
    if (!m_pStmt || nCol < 0 || nCol >= GetColumnCount()) return CString();
    const unsigned char* p = sqlite3_column_text(m_pStmt, nCol);
    if (!p) return CString();
    // The length is asked after sqlite3_column_text, because that call may convert the value and
    // the count must be that of the UTF-8 form.
    const int n = sqlite3_column_bytes(m_pStmt, nCol);
    const std::string gbk = Utf8ToGbk(std::string_view(reinterpret_cast<const char*>(p), static_cast<size_t>(n)));
    return CString(std::string_view(gbk));
}

BOOL CDbStatement::IsColumnNull(int nCol) const
{
    return !m_pStmt || nCol < 0 || nCol >= GetColumnCount() || sqlite3_column_type(m_pStmt, nCol) == SQLITE_NULL;
}

// ---------------------------------------------------------------------------
// CDatabase

CDatabase::~CDatabase()
{
    Close();
}

BOOL CDatabase::OpenUtf8(const char* pszPath)
{
    if (m_pDb) return FALSE;
    // Serialized mode: the import workers and the user-interface thread may
    // share the connection.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    sqlite3* pDb = nullptr;
    if (sqlite3_open_v2(pszPath, &pDb, flags, nullptr) != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails, and it has to be closed all
        // the same.
        if (pDb) sqlite3_close(pDb);
        return FALSE;
    }
    sqlite3_extended_result_codes(pDb, 1);
    // A worker inserting while the interface reads waits a little rather
    // than failing at once.
    sqlite3_busy_timeout(pDb, 5000);
    // Imports insert row by row: a write-ahead log without a sync per row
    // keeps that fast and still never leaves a damaged file.
    sqlite3_exec(pDb, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
    m_pDb = pDb;
    return TRUE;
}

BOOL CDatabase::Open(const CString& strPath)
{
    if (m_pDb || strPath.IsEmpty()) return FALSE;
    // SQLite creates a missing file but not its folders, so they come first. A folder that could
    // not be made shows up as a failed open.
    MakeSureDirectoryPathExists(strPath);
    const std::string real = ToRealPath(strPath);
    return OpenUtf8(real.c_str());
}

BOOL CDatabase::OpenInMemory()
{
    return OpenUtf8(":memory:");
}

void CDatabase::Close()
{
    if (!m_pDb) return;
    // Statements still prepared keep the connection alive until they go.
    sqlite3_close_v2(m_pDb);
    m_pDb = nullptr;
}

BOOL CDatabase::Prepare(const char* pszSql, CDbStatement& stmt)
{
    // Released before anything can fail, so after FALSE the statement is unprepared rather than
    // still holding the previous SQL.
    stmt.Finalize();
    if (!m_pDb || !pszSql) return FALSE;
    const std::string sql = GbkToUtf8(std::string_view(pszSql));
    sqlite3_stmt* p = nullptr;
    // The length includes the closing NUL, which spares SQLite a copy. Text that is empty or only
    // a comment succeeds with a null statement and counts as a failure here. Only the first
    // statement of the text is compiled.
    if (sqlite3_prepare_v2(m_pDb, sql.c_str(), static_cast<int>(sql.size()) + 1, &p, nullptr) != SQLITE_OK || !p) {
        if (p) sqlite3_finalize(p);
        return FALSE;
    }
    stmt.m_pStmt = p;
    return TRUE;
}

BOOL CDatabase::Execute(const char* pszSql, const CDbRow& params)
{
    CDbStatement stmt;
    if (!Prepare(pszSql, stmt)) return FALSE;
    return stmt.ExecuteRow(params);
}

BOOL CDatabase::ExecuteScript(const char* pszSql)
{
    if (!m_pDb || !pszSql) return FALSE;
    const std::string sql = GbkToUtf8(std::string_view(pszSql));
    char* pError = nullptr;
    // Execution stops at the first statement that fails; the earlier ones stay in effect unless
    // the script runs inside a transaction.
    const int rc = sqlite3_exec(m_pDb, sql.c_str(), nullptr, nullptr, &pError);
    if (pError) sqlite3_free(pError);
    return rc == SQLITE_OK;
}

BOOL CDatabase::BeginTransaction()
{
    // SQLite does not nest BEGIN, so this returns FALSE while a transaction is open. The
    // transaction belongs to the connection, and thus covers the statements of every thread
    // sharing it.
    return ExecuteScript("BEGIN");
}

BOOL CDatabase::CommitTransaction()
{
    return ExecuteScript("COMMIT");
}

BOOL CDatabase::RollbackTransaction()
{
    return ExecuteScript("ROLLBACK");
}

CString CDatabase::GetLastError() const
{
    if (!m_pDb || sqlite3_errcode(m_pDb) == SQLITE_OK) return CString();
    const std::string gbk = Utf8ToGbk(std::string_view(sqlite3_errmsg(m_pDb)));
    return CString(std::string_view(gbk));
}

int CDatabase::GetChanges() const
{
    // Statements of other kinds, such as CREATE TABLE, leave the previous count standing.
    return m_pDb ? sqlite3_changes(m_pDb) : 0;
}

BOOL CDatabase::TableExists(const char* pszTable)
{
    CDbStatement stmt;
    // The name is compared case-sensitively, and views do not count. FALSE also covers a closed
    // database or a failed query.
    if (!pszTable || !Prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?", stmt)) return FALSE;
    if (!stmt.Bind(1, CDbValue::Text(pszTable))) return FALSE;
    return stmt.Step() == DB_ROW;
}
