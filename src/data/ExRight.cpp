/*
 * Keeps ex-right events as records sorted by stock code and date, and turns them into price
 * adjustments and display text. Records come from a binary file or from comma-separated text, and
 * both paths put them in place through InsertSorted, which refuses a second record for the same
 * code and day. The user's edits live in a separate array whose first reserved word tells added,
 * changed or deleted. MergeExRights lays that array over the server's records to give the table,
 * and NoteUserExRights works the other way, from an edited table back to the edits.
 */
#include "data/ExRight.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "data/TradingCalendar.h"
#include "platform/File.h"

namespace {

// The event's terms per share: dividend and rights price in yuan, bonus and
// rights shares as shares per share. Rights count only with their price.
struct ExRightTerms
{
    float fDividend;
    float fBonus;
    float fRights;
    float fRightsPrice;
};

// Stored values are thousandths, so a dividend of 500 is 0.5 yuan per share. Anything below 1
// reads as 0, which keeps the terms from being negative.
ExRightTerms GetTerms(const ExRightRecord& rec)
{
    ExRightTerms t;
    t.fDividend = rec.m_nDividend >= 1 ? rec.m_nDividend / 1000.0f : 0.0f;
    t.fBonus = rec.m_nBonusShares >= 1 ? rec.m_nBonusShares / 1000.0f : 0.0f;
    const bool bRights = rec.m_nRightsShares >= 1 && rec.m_nRightsPrice >= 1;
    t.fRights = bRights ? rec.m_nRightsShares / 1000.0f : 0.0f;
    t.fRightsPrice = bRights ? rec.m_nRightsPrice / 1000.0f : 0.0f;
    return t;
}

}  // namespace

// A holder of one share before the event holds 1 + B + R shares after it,
// having received D and paid R * P: p_before = (1 + B + R) * p_after + D - R * P.
int ExRightRecord::GetForwardAdjust(float* pFactor, float* pOffset) const
{
    const ExRightTerms t = GetTerms(*this);
    const float factor = t.fBonus + 1.0f + t.fRights;
    if (pFactor)
        *pFactor = factor;
    if (pOffset)
        *pOffset = t.fDividend - t.fRights * t.fRightsPrice;
    return 1;
}

// The inverse: p_after = (p_before - D + R * P) / (1 + B + R).
int ExRightRecord::GetBackwardAdjust(float* pFactor, float* pOffset) const
{
    const ExRightTerms t = GetTerms(*this);
    // The divisor is at least 1 because no term is negative. For the example above the factor is
    // 0.6667 and the offset (1.5 - 0.5) * 0.6667 = 0.6667, which takes 14 back to 10.
    const float factor = 1.0f / (t.fBonus + 1.0f + t.fRights);
    if (pFactor)
        *pFactor = factor;
    if (pOffset)
        *pOffset = (t.fRights * t.fRightsPrice - t.fDividend) * factor;
    return 1;
}

// Text that gives no number parses to 0, so this test is also what drops lines without a usable
// code or date.
BOOL ExRightRecord::IsOfStockAndDay() const
{
    return m_nCode >= 1 && m_nCode <= 999999 && IsCalendarDate(m_nDate);
}

BOOL ExRightRecord::IsBefore(const ExRightRecord& a, const ExRightRecord& b)
{
    return a.m_nCode < b.m_nCode || (a.m_nCode == b.m_nCode && a.m_nDate < b.m_nDate);
}

// Identity is the code and day alone; records with different terms still count as the same.
// HasSameValues compares the terms.
BOOL ExRightRecord::IsSame(const ExRightRecord& a, const ExRightRecord& b)
{
    return a.m_nCode == b.m_nCode && a.m_nDate == b.m_nDate;
}

BOOL ExRightRecord::IsAfter(const ExRightRecord& a, const ExRightRecord& b)
{
    return a.m_nCode > b.m_nCode || (a.m_nCode == b.m_nCode && a.m_nDate > b.m_nDate);
}

// Writes thousandths with no more decimals than needed: 3000 gives "3", 1500 gives "1.5", 1250
// gives "1.25" and 1234 gives "1.234". Values below 1 give an empty text.
CString ExRightRecord::FormatPerTen(int64_t nValue)
{
    CString text;
    if (nValue < 1)
        return text;
    if (nValue % 1000 == 0) {
        text.Format("%lld", static_cast<long long>(nValue / 1000));
        return text;
    }
    const double x = nValue / 1000.0;
    if (nValue % 100 == 0)
        text.Format("%.1f", x);
    else if (nValue % 10 != 0)
        text.Format("%.3f", x);
    else
        text.Format("%.2f", x);
    return text;
}

CString ExRightRecord::GetDescription() const
{
    CString text;
    text.Format("%04ld/%02ld/%02ld(每十股", static_cast<long>(m_nDate / 10000), static_cast<long>(m_nDate / 100 % 100),
                static_cast<long>(m_nDate % 100));
    bool bAny = false;
    if (m_nDividend > 0) {
        // The stored value is per share and the text speaks of ten shares, hence the factor 10; as
        // a 64-bit constant it keeps the product from overflowing. The rights price further down
        // stays per share and is not multiplied.
        text += "红利" + FormatPerTen(m_nDividend * 10LL) + "元";
        bAny = true;
    }
    if (m_nBonusShares > 0) {
        if (bAny)
            text += ",";
        text += "送" + FormatPerTen(m_nBonusShares * 10LL) + "股";
        bAny = true;
    }
    if (m_nRightsShares > 0 && m_nRightsPrice > 0) {
        if (bAny)
            text += ",";
        text += "配" + FormatPerTen(m_nRightsShares * 10LL) + "股," + "配股价" + FormatPerTen(m_nRightsPrice) + "元";
    }
    text += ")";
    return text;
}

void CExRightArray::RemoveAll()
{
    // Swapping with an empty vector gives the memory back, which clear() need not do. m_nOrder
    // keeps its value.
    std::vector<ExRightRecord>().swap(m_records);
}

ExRightRecord* CExRightArray::ElementAt(int nIndex)
{
    return nIndex >= 0 && nIndex < GetSize() ? &m_records[nIndex] : nullptr;
}

const ExRightRecord* CExRightArray::ElementAt(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetSize() ? &m_records[nIndex] : nullptr;
}

// An index out of range is ignored, so the -1 of a failed Find can be passed straight in.
void CExRightArray::RemoveAt(int nIndex, int nCount)
{
    if (nIndex < 0 || nIndex >= GetSize() || nCount <= 0)
        return;
    // Compares against what is left instead of adding first, so a huge nCount cannot overflow
    // nIndex + nCount.
    const int nEnd = nCount > GetSize() - nIndex ? GetSize() : nIndex + nCount;
    m_records.erase(m_records.begin() + nIndex, m_records.begin() + nEnd);
}

// Order 0 sorts descending, any other value ascending. InsertSorted and Find both search by this,
// so changing m_nOrder while records are present breaks them until the array is sorted again.
BOOL CExRightArray::Precedes(const ExRightRecord& a, const ExRightRecord& b) const
{
    return m_nOrder == 0 ? ExRightRecord::IsAfter(a, b) : ExRightRecord::IsBefore(a, b);
}

// Returns the index where the record went, or -1 if its code and day are already there; the old
// record then stays as it is. Each pass tests both ends of the range before halving it, so
// appending to a sorted array ends in the first pass.
int CExRightArray::InsertSorted(const ExRightRecord& rec)
{
    if (m_records.empty()) {
        m_records.push_back(rec);
        return 0;
    }
    int lo = 0;
    int hi = GetSize() - 1;
    while (lo <= hi) {
        if (ExRightRecord::IsSame(rec, m_records[lo]))
            return -1;
        if (Precedes(rec, m_records[lo])) {
            m_records.insert(m_records.begin() + lo, rec);
            return lo;
        }
        if (ExRightRecord::IsSame(rec, m_records[hi]))
            return -1;
        if (Precedes(m_records[hi], rec)) {
            m_records.insert(m_records.begin() + hi + 1, rec);
            return hi + 1;
        }
        const int mid = (lo + hi) / 2;
        if (ExRightRecord::IsSame(rec, m_records[mid]))
            return -1;
        // The record now lies strictly between lo and hi, so the narrowed range has it inside or
        // just beyond one end, where the next pass inserts it.
        if (Precedes(m_records[mid], rec))
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return -1;
}

int CExRightArray::Find(const ExRightRecord& key) const
{
    int lo = 0;
    int hi = GetSize() - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        if (ExRightRecord::IsSame(key, m_records[mid]))
            return mid;
        if (Precedes(key, m_records[mid]))
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return -1;
}

// All or nothing: a size that is no multiple of the record size, a bad key, or a record out of
// order or repeated empties the array and fails. Empty input succeeds with no records.
BOOL ReadExRightRecords(std::string_view bytes, CExRightArray& records)
{
    records.RemoveAll();
    records.m_nOrder = 1;
    if (bytes.size() % EXRIGHT_RECORD_SIZE != 0) return FALSE;
    // Every save writes the records ascending, each key once.
    for (size_t pos = 0; pos < bytes.size(); pos += EXRIGHT_RECORD_SIZE) {
        ExRightRecord rec;
        std::memcpy(&rec, bytes.data() + pos, sizeof(rec));
        const int nEnd = records.GetSize();
        // A record that follows all earlier ones lands at the old size; any other index, or -1 for
        // a repeated key, shows that the order is broken.
        if (!rec.IsOfStockAndDay() || records.InsertSorted(rec) != nEnd) {
            records.RemoveAll();
            return FALSE;
        }
    }
    return TRUE;
}

// On top of the plain checks, each record must carry one of the three user kinds, since the merge
// decides by that word.
BOOL ReadExRightUserRecords(std::string_view bytes, CExRightArray& user)
{
    if (!ReadExRightRecords(bytes, user)) return FALSE;
    for (int i = 0; i < user.GetSize(); ++i) {
        const int32_t nKind = user.ElementAt(i)->m_nReserved[0];
        if (nKind != EXRIGHT_USER_ADDED && nKind != EXRIGHT_USER_CHANGED && nKind != EXRIGHT_USER_DELETED) {
            user.RemoveAll();
            return FALSE;
        }
    }
    return TRUE;
}

namespace {

// The array is emptied when the file cannot be read, so a caller never goes on with records from
// an earlier load.
BOOL LoadRecords(const CString& strPath, CExRightArray& records, BOOL (*pRead)(std::string_view, CExRightArray&))
{
    std::string bytes;
    if (!ReadPlainFile(strPath, bytes, EXRIGHT_FILE_MAX_BYTES)) {
        records.RemoveAll();
        return FALSE;
    }
    return pRead(bytes, records);
}

}  // namespace

BOOL LoadExRightFile(const CString& strPath, CExRightArray& records)
{
    return LoadRecords(strPath, records, ReadExRightRecords);
}

BOOL LoadExRightUserFile(const CString& strPath, CExRightArray& user)
{
    return LoadRecords(strPath, user, ReadExRightUserRecords);
}

BOOL SaveExRightFile(const CString& strPath, const CExRightArray& records)
{
    const auto* p = reinterpret_cast<const char*>(records.GetData());
    return SaveFileAtomically(strPath, std::string_view(p, static_cast<size_t>(records.GetSize()) * sizeof(ExRightRecord)));
}

namespace {

// The integer part of x + 0.5; a value that is no number, or beyond the
// 32-bit range, reads as 0.
int Round(double x)
{
    const double r = x + 0.5;
    // Casting an out-of-range double to int is undefined, so the limits are tested first. The
    // lower one is open at -2147483649 because anything above it truncates to a valid int.
    if (!std::isfinite(r) || r >= 2147483648.0 || r <= -2147483649.0)
        return 0;
    return static_cast<int>(r);
}

// The decimal value of the text's leading digits (atoi), 0 past 32 bits.
int ReadInt(const char* psz)
{
    const long long v = std::strtoll(psz, nullptr, 10);
    return v > INT32_MAX || v < INT32_MIN ? 0 : static_cast<int>(v);
}

}  // namespace

// Field order is code, date, rights shares per ten, rights price, dividend, bonus shares. The date
// is cut by position, so "2024-05-17" gives 20240517 whatever the separators are. A FALSE return
// leaves rec untouched.
BOOL ParseExRightLine(const CString& strLineIn, ExRightRecord& rec)
{
    CString strLine(strLineIn);
    strLine.TrimRight("\r\n");
    if (strLine.GetLength() < 8)
        return FALSE;
    const int nComma = strLine.Find(',');
    if (nComma < 0)
        return FALSE;

    // Fields 1 to 5 end at a comma; field 6 is the rest of the line.
    CString fields[6];
    int nStart = 0;
    for (int i = 0; i < 6; ++i) {
        if (nStart > strLine.GetLength())
            break;
        const int nEnd = i < 5 ? strLine.Find(',', nStart) : -1;
        if (nEnd < 0) {
            fields[i] = strLine.Mid(nStart);
            // One past the length marks the line as used up. After a trailing comma nStart equals
            // the length instead, and the next field is read as empty.
            nStart = strLine.GetLength() + 1;
        } else {
            fields[i] = strLine.Mid(nStart, nEnd - nStart);
            nStart = nEnd + 1;
        }
    }
    const CString& date = fields[1];
    if (date.IsEmpty())
        return FALSE;

    std::memset(&rec, 0, sizeof(rec));
    rec.m_nCode = ReadInt(fields[0].Left(6));
    // Four, two and two characters at most: the date cannot overflow.
    rec.m_nDate = ReadInt(date.Left(4)) * 10000 + ReadInt(date.Mid(5, 2)) * 100 + ReadInt(date.Mid(8, 2));
    // Rights are quoted per ten shares: "3" becomes 3 / 10 * 1000 = 300, or 0.3 per share. The
    // other fields are only scaled by 1000.
    rec.m_nRightsShares = Round(std::atof(fields[2]) / 10 * 1000);
    rec.m_nRightsPrice = Round(std::atof(fields[3]) * 1000);
    rec.m_nDividend = Round(std::atof(fields[4]) * 1000);
    rec.m_nBonusShares = Round(std::atof(fields[5]) * 1000);
    return TRUE;
}

namespace {

// The records of the text's lines. Every reader of the file takes the same
// lines: the last one counts whether or not a line end follows it (an
// editor saves many a file so, and the download writes its line end before
// its own lines), and the heading is passed over only where it holds no
// event.
int ReadExRightLines(const CString& strPath, CExRightArray& records, BOOL bSkipFirstLine)
{
    std::string bytes;
    if (!ReadPlainFile(strPath, bytes, EXRIGHT_FILE_MAX_BYTES))
        return -1;
    return ReadExRightTextBytes(bytes, records, bSkipFirstLine);
}

}  // namespace

// Adds to what the array already holds and returns how many records went in. Of two lines with the
// same code and day the first wins, and the second is not counted.
int ReadExRightTextBytes(std::string_view bytes, CExRightArray& records, BOOL bSkipFirstLine)
{
    int nInserted = 0;
    size_t pos = 0;
    bool bFirst = true;
    while (pos < bytes.size()) {
        size_t end = bytes.find('\n', pos);
        if (end == std::string::npos)
            end = bytes.size();
        // A line's text ends at its first NUL byte.
        std::string_view line(bytes.data() + pos, end - pos);
        line = line.substr(0, line.find('\0'));
        pos = end + 1;
        if (bFirst && bSkipFirstLine && !IsExRightEventLine(line)) {
            bFirst = false;
            continue;
        }
        bFirst = false;
        ExRightRecord rec;
        if (ParseExRightLine(CString(line), rec) && rec.IsOfStockAndDay() && records.InsertSorted(rec) >= 0)
            ++nInserted;
    }
    return nInserted;
}

// An event line starts with its stock code, so a leading digit tells it from a heading.
BOOL IsExRightEventLine(std::string_view line)
{
    return !line.empty() && line[0] >= '0' && line[0] <= '9';
}

int ImportExRightText(const CString& strPath, CExRightArray& records, BOOL bSkipFirstLine)
{
    return ReadExRightLines(strPath, records, bSkipFirstLine);
}

int ReadExRightTextFile(CExRightArray& records)
{
    return ReadExRightLines(EXRIGHT_TEXT_FILE, records, TRUE);
}

namespace {

BOOL HasSameValues(const ExRightRecord& a, const ExRightRecord& b)
{
    return a.m_nBonusShares == b.m_nBonusShares && a.m_nRightsShares == b.m_nRightsShares &&
           a.m_nRightsPrice == b.m_nRightsPrice && a.m_nDividend == b.m_nDividend;
}

// The record with its reserved words as the table keeps them (0) or with
// the user's kind in the first.
ExRightRecord WithKind(const ExRightRecord& rec, int32_t nKind)
{
    ExRightRecord out = rec;
    std::memset(out.m_nReserved, 0, sizeof(out.m_nReserved));
    out.m_nReserved[0] = nKind;
    return out;
}

// Overwriting in place is sound because Find matched code and day, so the sort position does not
// change.
void PutRecord(CExRightArray& records, const ExRightRecord& rec)
{
    const int nAt = records.Find(rec);
    if (nAt >= 0)
        *records.ElementAt(nAt) = rec;
    else
        records.InsertSorted(rec);
}

}  // namespace

// Compares the table before and after an edit and records the difference in user. Only differences
// from before count: a value set back to the server's own is still noted as changed.
void NoteUserExRights(const CExRightArray& before, const CExRightArray& after, const CExRightArray& server,
                      CExRightArray& user)
{
    for (int i = 0; i < before.GetSize(); ++i) {
        const ExRightRecord& old = *before.ElementAt(i);
        if (after.Find(old) >= 0)
            continue;
        // The server does not have this event, so there is nothing to hide in later merges;
        // dropping the user's note is enough.
        if (server.Find(old) < 0) {
            user.RemoveAt(user.Find(old));
            continue;
        }
        // A deletion of a server event has to be stored, or the next merge would bring the event
        // back. Its terms stay 0 because only the key matters.
        ExRightRecord gone;
        std::memset(&gone, 0, sizeof(gone));
        gone.m_nCode = old.m_nCode;
        gone.m_nDate = old.m_nDate;
        gone.m_nReserved[0] = EXRIGHT_USER_DELETED;
        PutRecord(user, gone);
    }
    for (int i = 0; i < after.GetSize(); ++i) {
        const ExRightRecord& rec = *after.ElementAt(i);
        const int nShown = before.Find(rec);
        if (nShown >= 0 && HasSameValues(*before.ElementAt(nShown), rec))
            continue;
        PutRecord(user, WithKind(rec, server.Find(rec) >= 0 ? EXRIGHT_USER_CHANGED : EXRIGHT_USER_ADDED));
    }
}

// The table must be a different array from server and user, as it is emptied first. Where both
// hold a key the user's record wins.
void MergeExRights(const CExRightArray& server, CExRightArray& user, CExRightArray& table)
{
    table.RemoveAll();
    table.m_nOrder = 1;
    // Both ascending: one pass, each key taken from the user where noted,
    // every record appended at the table's end.
    int s = 0;
    int u = 0;
    while (s < server.GetSize() || u < user.GetSize()) {
        const ExRightRecord* pServer = server.ElementAt(s);
        ExRightRecord* pMine = user.ElementAt(u);
        // If pMine is null, pServer is not, since the loop runs only while one side has records
        // left.
        if (!pMine || (pServer && ExRightRecord::IsBefore(*pServer, *pMine))) {
            table.InsertSorted(WithKind(*pServer, 0));
            ++s;
            continue;
        }
        const bool bOver = pServer && ExRightRecord::IsSame(*pServer, *pMine);
        if (bOver)
            ++s;
        ++u;
        if (pMine->m_nReserved[0] == EXRIGHT_USER_DELETED)
            continue;
        // The kind is brought up to date in user itself: an event the user added becomes a changed
        // one once the server has it too, and a changed one becomes added if the server no longer
        // does.
        pMine->m_nReserved[0] = bOver ? EXRIGHT_USER_CHANGED : EXRIGHT_USER_ADDED;
        table.InsertSorted(WithKind(*pMine, 0));
    }
}

// Tests whether the table is what the merge gives, comparing keys and terms but not reserved
// words. The merge may rewrite the kinds in user here as well.
BOOL IsExRightMerge(const CExRightArray& server, CExRightArray& user, const CExRightArray& table)
{
    CExRightArray merged;
    MergeExRights(server, user, merged);
    bool bSame = merged.GetSize() == table.GetSize();
    for (int i = 0; bSame && i < table.GetSize(); ++i)
        bSame = ExRightRecord::IsSame(*merged.ElementAt(i), *table.ElementAt(i)) &&
                HasSameValues(*merged.ElementAt(i), *table.ElementAt(i));
    return bSame;
}

// Brings server and user into line with an existing table. A record known to neither goes to
// server if sent holds it with equal terms; whatever still differs from the merge is noted as the
// user's.
void ReconcileExRights(CExRightArray& server, CExRightArray& user, const CExRightArray& table,
                       const CExRightArray& sent)
{
    for (int i = 0; i < table.GetSize(); ++i) {
        const ExRightRecord& rec = *table.ElementAt(i);
        const int nSent = sent.Find(rec);
        if (server.Find(rec) < 0 && user.Find(rec) < 0 && nSent >= 0 && HasSameValues(*sent.ElementAt(nSent), rec))
            server.InsertSorted(WithKind(rec, 0));
    }
    CExRightArray merged;
    MergeExRights(server, user, merged);
    // Starting from the merge means a record the table lacks is not taken for a deletion; the
    // table can only add or change.
    CExRightArray both = merged;
    for (int i = 0; i < table.GetSize(); ++i) PutRecord(both, WithKind(*table.ElementAt(i), 0));
    NoteUserExRights(merged, both, server, user);
}
