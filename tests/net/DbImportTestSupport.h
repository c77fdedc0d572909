// Builders of the database import files, byte by byte as the data server
// writes them, and a test with an application folder and the import
// database in it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "net/DbImport.h"
#include "platform/SystemPath.h"

namespace dbimporttest {

// Gives each test its own application folder and import database, with query helpers to read the
// tables back, and builds file records for the tests to serve or parse. SetUp must switch the
// folder before it opens the database, since the database path is relative to it. The builders
// write fields at fixed offsets into a zeroed string, so unset bytes are NUL.
class DbImportFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_saved = GetAppFolder();
        // The backslash is needed because file names are appended directly, as in strAppDir +
        // "TVORK.ini".
        SetAppFolder(FromRealPath(m_dir.path()) + "\\");
        ASSERT_TRUE(OpenImportDatabase(m_db, "data\\import.db"));
    }
    void TearDown() override
    {
        // Closed while the application folder still is the test's own.
        m_db.Close();
        SetAppFolder(m_saved);
    }

    std::vector<CDbRow> Select(const char* pszSql, int nColumns, const CDbRow& params = CDbRow())
    {
        std::vector<CDbRow> rows;
        CDbStatement q;
        // A query that can't be prepared or bound looks like one without rows, so Count on a
        // missing table gives -1, not 0.
        if (!m_db.Prepare(pszSql, q) || !q.BindRow(params)) return rows;
        while (q.Step() == DB_ROW) {
            CDbRow row;
            for (int i = 0; i < nColumns; ++i) row.push_back(q.GetColumn(i));
            rows.push_back(row);
        }
        return rows;
    }
    // The first value of a query's first row; -1 when there is none.
    long long Scalar(const char* pszSql, const CDbRow& params = CDbRow())
    {
        const std::vector<CDbRow> rows = Select(pszSql, 1, params);
        return rows.empty() ? -1 : rows[0][0].GetInteger();
    }
    long long Count(const char* pszTable)
    {
        CString sql;
        sql.Format("SELECT count(*) FROM %s", pszTable);
        return Scalar(sql);
    }

    testsupport::TempDir m_dir;
    CString m_saved;
    CDatabase m_db;
};

inline void PutLe32(std::string& s, size_t at, uint32_t v)
{
    // Low byte first: 600 (0x258) becomes 58 02 00 00.
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

inline void PutFloat(std::string& s, size_t at, float f)
{
    uint32_t bits;
    // Copies the bit pattern; a cast would convert the value.
    std::memcpy(&bits, &f, sizeof bits);
    PutLe32(s, at, bits);
}

// Copies at most size bytes of the text; the rest of the field stays NUL.
inline void PutText(std::string& s, size_t at, size_t size, const std::string& text)
{
    // Text that fills its field leaves no terminating NUL.
    std::memcpy(&s[at], text.data(), text.size() < size ? text.size() : size);
}

struct Holder
{
    int32_t corp = 600;
    int32_t seq = 1;
    std::string name;
    float vol = 0;
    float rate = 0;
    std::string type;
    std::string date = "2009-12-31 00:00:00";
};

inline std::string HolderBytes(const Holder& h)
{
    // 4 + 4 + 100 + 4 + 4 + 10 + 22 = 148 bytes.
    std::string s(148, '\0');
    PutLe32(s, 0, static_cast<uint32_t>(h.corp));
    PutLe32(s, 4, static_cast<uint32_t>(h.seq));
    PutText(s, 8, 100, h.name);
    PutFloat(s, 108, h.vol);
    PutFloat(s, 112, h.rate);
    PutText(s, 116, 10, h.type);
    PutText(s, 126, 22, h.date);
    return s;
}

struct StockCode
{
    std::string code;
    std::string name;
    int32_t corp = 0;
};

inline std::string StockCodeBytes(const StockCode& c)
{
    std::string s(24, '\0');
    PutText(s, 0, 8, c.code);
    PutText(s, 8, 12, c.name);
    PutLe32(s, 20, static_cast<uint32_t>(c.corp));
    return s;
}

struct MainForce
{
    std::string code = "600000";
    std::string date = "2010-05-06";
    int32_t market = 1;
    std::string office[5];
    float money[5] = {0, 0, 0, 0, 0};
};

inline std::string MainForceBytes(const MainForce& m)
{
    // 44 bytes, then five blocks of 104, an office and its money: 564.
    std::string s(564, '\0');
    PutText(s, 0, 8, m.code);
    PutText(s, 8, 32, m.date);
    PutLe32(s, 40, static_cast<uint32_t>(m.market));
    for (int i = 0; i < 5; ++i) {
        PutText(s, 44 + 104 * i, 100, m.office[i]);
        PutFloat(s, 144 + 104 * i, m.money[i]);
    }
    return s;
}

}  // namespace dbimporttest
