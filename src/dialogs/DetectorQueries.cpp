/*
 * Reads shareholder and trading-seat data from the database and shapes it into rows of display
 * texts. Each query hands its SQL and bound values to Run, which collects the result as texts; the
 * query then strips blanks and rearranges columns into the caller's rows. The caller's rows are
 * emptied first and filled only after the statement has run to its end, so a failed query leaves
 * them empty. Shareholder lookups by stock go through the company id, seat lookups through the
 * stock code.
 */
#include "dialogs/DetectorQueries.h"

#include <cstdlib>

#include "platform/Database.h"

namespace {

CString RemoveAll(CString s, const char* pszWhat)
{
    s.Replace(pszWhat, "");
    return s;
}

CString TrimRight(CString s)
{
    s.TrimRight();
    return s;
}

// Runs a prepared statement with its parameters; every row's columns as texts.
BOOL Run(CDatabase& db, const char* pszSql, const CDbRow& params, std::vector<DetectorRow>& rows)
{
    // Rows read before a failing step stay in the vector although FALSE is returned; the list
    // queries therefore pass a local vector and copy from it only on success.
    rows.clear();
    CDbStatement stmt;
    if (!db.Prepare(pszSql, stmt) || !stmt.BindRow(params)) return FALSE;
    int nStep;
    while ((nStep = stmt.Step()) == DB_ROW) {
        DetectorRow row;
        for (int i = 0; i < stmt.GetColumnCount(); ++i) row.push_back(stmt.GetColumnText(i));
        rows.push_back(std::move(row));
    }
    // The loop ends on the end of the data or on an error, and only the former counts as success.
    // A result without rows is a success too.
    return nStep == DB_DONE;
}

// The dates are stored as "yyyy-mm-dd[ hh:mm:ss]".
#define YMD(col) "replace(substr(" col ", 1, 10), '-', '')"
// Two decimals are fixed in the SQL, so the amount arrives as finished text: 1234.5 becomes
// "1234.50".
#define MONEY(col) "printf('%.2f', " col ")"

}  // namespace

// Puts a backslash before each wildcard and each backslash, then adds one open % at the end:
// "5%_a" becomes "5\%\_a%". The statement using the pattern must say escape '\', or the added
// backslashes would be matched as text.
CString LikePrefixPattern(const CString& strText)
{
    CString out;
    for (int i = 0; i < strText.GetLength(); ++i) {
        const char c = strText[i];
        // A lead byte of a double-byte character is never one of these.
        if (static_cast<unsigned char>(c) >= 0x81 && i + 1 < strText.GetLength()) {
            // Both bytes are copied together because the second byte of such a character can have
            // the value of a backslash or an underscore; escaping it would split the character.
            out += c;
            out += strText[++i];
            continue;
        }
        if (c == '%' || c == '_' || c == '\\') out += '\\';
        out += c;
    }
    return out + "%";
}

// A code without a row and a failed query both give the empty text, so a caller cannot tell them
// apart by the result.
CString QueryCorpId(CDatabase& db, const CString& strCode)
{
    std::vector<DetectorRow> rows;
    if (!Run(db, "select fld_Corp_ID from STOCK_CODE_TAB where fld_Stock_Code = ? limit 1",
             {CDbValue::Text(strCode)}, rows) ||
        rows.empty() || rows.front().empty())
        return CString();
    return rows.front()[0];
}

BOOL QueryStockHolders(CDatabase& db, const CString& strCode, std::vector<DetectorRow>& rows)
{
    rows.clear();
    const CString strCorp = QueryCorpId(db, strCode);
    // Without a company id there is nothing to look up, and the result is an empty list with TRUE.
    if (strCorp.IsEmpty()) return TRUE;
    std::vector<DetectorRow> raw;
    if (!Run(db,
             "select fld_Stockholder_Name, " MONEY("fld_Stock_Vol_Holded") ", " MONEY("fld_Stock_Hold_Rate")
             " from TOP10_STOCKHOLDER_DETAIL_TAB where fld_Corp_ID = ? order by fld_TOP10_Changed_Date desc limit 10",
             {CDbValue::Integer(std::atoll(strCorp))}, raw))
        return FALSE;
    for (DetectorRow& r : raw) rows.push_back({RemoveAll(r[0], " "), r[1], r[2]});
    return TRUE;
}

// The name must equal the stored one exactly; no pattern is used here. The left outer join keeps a
// holding even when its company id has no row in STOCK_CODE_TAB.
BOOL QueryHolderStocks(CDatabase& db, const CString& strHolder, std::vector<DetectorRow>& rows)
{
    rows.clear();
    std::vector<DetectorRow> raw;
    if (!Run(db,
             "select b.fld_Stock_Name, b.fld_Stock_Code, " YMD("a.fld_TOP10_Changed_Date") ", "
             MONEY("a.fld_Stock_Vol_Holded") ", " MONEY("a.fld_Stock_Hold_Rate")
             " from TOP10_STOCKHOLDER_DETAIL_TAB a left outer join STOCK_CODE_TAB b on a.fld_Corp_ID = b.fld_Corp_ID"
             " where a.fld_Stockholder_Name = ? order by a.fld_TOP10_Changed_Date desc",
             {CDbValue::Text(strHolder)}, raw))
        return FALSE;
    for (DetectorRow& r : raw) rows.push_back({RemoveAll(r[0], " "), RemoveAll(r[1], " "), r[2], r[3], r[4]});
    return TRUE;
}

BOOL QueryStockSeats(CDatabase& db, const CString& strCode, std::vector<DetectorRow>& rows)
{
    rows.clear();
    std::vector<DetectorRow> raw;
    if (!Run(db,
             "select " YMD("fld_Released_Date") ", fld_Sales_Name1, " MONEY("fld_Total_Money1")
             ", fld_Sales_Name2, " MONEY("fld_Total_Money2") ", fld_Sales_Name3, " MONEY("fld_Total_Money3")
             ", fld_Sales_Name4, " MONEY("fld_Total_Money4") ", fld_Sales_Name5, " MONEY("fld_Total_Money5")
             " from PUBLIC_NEWS_TAB where fld_Stock_Code = ? order by fld_Released_Date desc",
             {CDbValue::Text(strCode)}, raw))
        return FALSE;
    for (DetectorRow& r : raw)
        for (int i = 1; i <= 5; ++i)
            rows.push_back({RemoveAll(r[static_cast<size_t>(2 * i - 1)], "　"), r[static_cast<size_t>(2 * i)],
                            RemoveAll(r[0], " ")});
    return TRUE;
}

BOOL QuerySeatStocks(CDatabase& db, const CString& strSeat, std::vector<DetectorRow>& rows)
{
    rows.clear();
    std::vector<DetectorRow> raw;
    // One bound value serves all five LIKE tests, since each of them refers to ?1.
    const CDbValue pattern = CDbValue::Text(LikePrefixPattern(strSeat));
    if (!Run(db,
             "select b.fld_Stock_Name, b.fld_Stock_Code, " YMD("a.fld_Released_Date")
             ", a.fld_Sales_Name1, a.fld_Total_Money1, a.fld_Sales_Name2, a.fld_Total_Money2"
             ", a.fld_Sales_Name3, a.fld_Total_Money3, a.fld_Sales_Name4, a.fld_Total_Money4"
             ", a.fld_Sales_Name5, a.fld_Total_Money5"
             " from PUBLIC_NEWS_TAB a left outer join STOCK_CODE_TAB b on a.fld_Stock_Code = b.fld_Stock_Code"
             " where (a.fld_Sales_Name1 like ?1 escape '\\' or a.fld_Sales_Name2 like ?1 escape '\\'"
             " or a.fld_Sales_Name3 like ?1 escape '\\' or a.fld_Sales_Name4 like ?1 escape '\\'"
             " or a.fld_Sales_Name5 like ?1 escape '\\') and b.fld_Stock_Code is not NULL"
             " order by a.fld_Released_Date desc",
             {pattern}, raw))
        return FALSE;
    for (DetectorRow& r : raw) {
        const CString strCode = TrimRight(r[1]);
        // Trailing blanks are cut before the length test, so a padded six-character code passes
        // while other lengths are left out of the list.
        if (strCode.GetLength() != 6) continue;
        CString strAmount;
        // Names are in columns 3, 5, 7, 9 and 11, each with its amount in the next column. The
        // first name containing the seat decides the amount; with no hit the text stays empty.
        for (int i = 3; i <= 11; i += 2) {
            if (r[static_cast<size_t>(i)].Find(strSeat) >= 0) {
                strAmount.Format("%.2f", std::atof(r[static_cast<size_t>(i + 1)]));
                break;
            }
        }
        rows.push_back({RemoveAll(r[0], " "), strCode, r[2], strAmount});
    }
    return TRUE;
}
