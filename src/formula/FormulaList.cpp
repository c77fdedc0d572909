#include "formula/FormulaList.h"

#include <algorithm>

#include "formula/IndicatorDef.h"
#include "platform/File.h"
#include "platform/SystemPath.h"

namespace {

// Below this length a main formula file that does not read whole is taken as
// damaged.
constexpr size_t kMinFormulaFile = 2048;
constexpr char kMainFile[] = "TVORK.ind";
constexpr char kBackupFile[] = "TVORKBak.ind";
constexpr char kBackupBase[] = "TVORKBak";
constexpr char kBackupExt[] = ".ind";

struct BuiltinLine
{
    const char* name;
    const char* expr;
    short style;
};

struct BuiltinFormula
{
    const char* name;
    const char* desc;
    BYTE overlay;
    std::vector<BuiltinLine> lines;
};

// In MA(DDX,3) DDX is the data name, not the line named DDX: data names are
// looked up before lines.
const BuiltinFormula kBuiltinFormulas[] = {
    {"XDT", "心电图", 0, {{"QR1", "XDT", 1}, {"MQR5", "MA(QR1,5)", 1}, {"MQR10", "MA(QR1,10)", 1}}},
    {"NDB", "脑电波", 0, {{"DK1", "NDB", 1}, {"MDK5", "MA(DK1,5)", 1}, {"MDK10", "MA(DK1,10)", 1}}},
    {"SMX", "生命线", 1, {{"LS1", "SMX", 7}}},
    {"DDX", "大单动向 ", 0,
     {{"DDX", "DDXV", 8}, {"DDX3", "MA(DDX,3)", 1}, {"DDX5", "MA(DDX,5)", 1}, {"DDX10", "MA(DDX,10)", 1}}},
    {"DDY", "涨跌动因 ", 0,
     {{"DDY", "DDYV", 8}, {"DDY1", "DDY", 1}, {"DDY5", "MA(DDY1,5)", 1}, {"DDY10", "MA(DDY1,10)", 1}}},
};

// Where a definition of that name is or would go in the sorted list.
auto FindPlace(const std::vector<std::unique_ptr<CIndicatorDef>>& list, const CString& strName)
{
    return std::lower_bound(list.begin(), list.end(), strName,
                            [](const std::unique_ptr<CIndicatorDef>& p, const CString& name) {
                                return p->m_strName < name;
                            });
}

}  // namespace

CFormulaList::CFormulaList() = default;

CFormulaList::~CFormulaList() = default;

int CFormulaList::AddFormula(CIndicatorDef* pDef)
{
    if (!pDef)
        return -1;
    auto it = FindPlace(m_formulas, pDef->m_strName);
    if (it != m_formulas.end() && (*it)->m_strName == pDef->m_strName)
        return -1;
    int nIndex = static_cast<int>(it - m_formulas.begin());
    m_formulas.insert(it, std::unique_ptr<CIndicatorDef>(pDef));
    return nIndex;
}

CIndicatorDef* CFormulaList::FindFormula(const CString& strName) const
{
    auto it = FindPlace(m_formulas, strName);
    return it != m_formulas.end() && (*it)->m_strName == strName ? it->get() : nullptr;
}

void CFormulaList::RemoveFormula(const CString& strName)
{
    auto it = FindPlace(m_formulas, strName);
    if (it != m_formulas.end() && (*it)->m_strName == strName)
        m_formulas.erase(it);
}

int CFormulaList::GetStoredCount() const
{
    return static_cast<int>(std::count_if(m_formulas.begin(), m_formulas.end(),
                                          [](const std::unique_ptr<CIndicatorDef>& p) { return p->m_bStored != 0; }));
}

void CFormulaList::ClearFormulas() { m_formulas.clear(); }

CIndicatorDef* CFormulaList::GetAt(int i) const
{
    return (i >= 0 && i < GetCount()) ? m_formulas[i].get() : nullptr;
}

void CFormulaList::LoadFormulas()
{
    const CString strFolder = GetAppFolder();
    const CString strMain = strFolder + kMainFile;
    m_bKeepMainFile = FALSE;
    m_bReadBackup = FALSE;
    m_strLoadNote.Empty();
    std::string bytes;
    if (ReadWholeFile(strMain, bytes)) {
        std::vector<std::unique_ptr<CIndicatorDef>> defs;
        int nBeyond = 0;
        BOOL bWhole = ParseIndicatorFile(bytes, defs, nullptr, &nBeyond);
        const BOOL bEmpty = bytes.empty();
        // A short file that reads whole holds a user's few definitions; any
        // other short file is damaged and the backup is read in its place.
        BOOL bBackup = bytes.size() < kMinFormulaFile && !bWhole;
        // (bytes is taken by the backup's below.)
        const std::string damaged = bBackup ? bytes : std::string();
        const BOOL bShortDamaged = bBackup;
        if (bBackup) {
            defs.clear();
            if (ReadWholeFile(strFolder + kBackupFile, bytes))
                ParseIndicatorFile(bytes, defs);
            else
                bBackup = FALSE;
        }
        const size_t nRead = defs.size();
        // In name order each one goes at the end of the list (the same name
        // again stays after the first, which is kept).
        std::stable_sort(defs.begin(), defs.end(),
                         [](const std::unique_ptr<CIndicatorDef>& a, const std::unique_ptr<CIndicatorDef>& b) {
                             return a->m_strName < b->m_strName;
                         });
        for (auto& p : defs) {
            if (AddFormula(p.get()) >= 0)
                p.release();
            else if (!bBackup)
                bWhole = FALSE;  // a name twice: the second would not be written back
        }
        // Nothing of an empty file can be lost by writing it.
        m_bKeepMainFile = !bWhole && !bEmpty;
        m_bReadBackup = bBackup;
        // What did not load whole is kept under a name of its own at once,
        // beside the backups and never over one of them (the backup just read
        // is the good copy); the exit writes over the main file only then.
        const BOOL bDamaged = m_bKeepMainFile;
        const CString strKept = bDamaged ? KeepDamagedMainFile(bShortDamaged ? damaged : bytes) : CString();
        if (bBackup) {
            if (!strKept.IsEmpty())
                m_strLoadNote.Format("公式文件%s已损坏,已改用备份文件%s中的%d个公式,原文件已另存为%s。", kMainFile,
                                     kBackupFile, static_cast<int>(nRead), strKept.GetString());
            else
                m_strLoadNote.Format("公式文件%s已损坏,已改用备份文件%s中的%d个公式,原文件保留不变。", kMainFile,
                                     kBackupFile, static_cast<int>(nRead));
        } else if (bDamaged) {
            const CString strWhere = strKept.IsEmpty() ? CString("原文件保留不变") : "原文件已另存为" + strKept;
            if (nBeyond > 0)
                m_strLoadNote.Format("公式文件%s中的公式超过了最多%d个的限度,只读出了前%d个,%s。", kMainFile,
                                     kMaxIndicatorRecords, static_cast<int>(nRead), strWhere.GetString());
            else if (nRead > 0)
                m_strLoadNote.Format("公式文件%s不完整,已读出其中%d个公式,%s。", kMainFile, static_cast<int>(nRead),
                                     strWhere.GetString());
            else
                m_strLoadNote.Format("公式文件%s已损坏,只有内置公式可用,%s。", kMainFile, strWhere.GetString());
        }
    } else if (FileExists(strMain)) {
        // There but unreadable: kept as it is rather than written over.
        m_bKeepMainFile = TRUE;
        m_strLoadNote.Format("公式文件%s无法读取,只有内置公式可用,原文件保留不变。", kMainFile);
    }
    AddBuiltinFormulas();
}

CString CFormulaList::KeepDamagedMainFile(const std::string& bytes)
{
    const CString strKept = KeepDamagedCopy(GetAppFolder(), kBackupBase, kBackupExt, bytes);
    if (!strKept.IsEmpty())
        m_bKeepMainFile = FALSE;
    return strKept;
}

void CFormulaList::AddBuiltinFormulas()
{
    for (const BuiltinFormula& b : kBuiltinFormulas) {
        auto p = std::make_unique<CIndicatorDef>();
        p->m_strName = b.name;
        p->m_strDesc = b.desc;
        p->m_bOverlay = b.overlay;
        p->m_bShowDecimals = 1;
        for (const BuiltinLine& l : b.lines)
            p->AddLine(l.name, l.expr, l.style);
        p->m_bStored = 0;
        if (AddFormula(p.get()) >= 0)
            p.release();
    }
}

BOOL CFormulaList::SaveFormulas()
{
    std::vector<const CIndicatorDef*> defs;
    for (const auto& p : m_formulas)
        if (p->m_bStored)
            defs.push_back(p.get());
    // The file's count says at most this many: a save that would drop any of
    // them writes nothing.
    if (defs.size() > static_cast<size_t>(kMaxIndicatorRecords))
        return FALSE;
    const CString strFolder = GetAppFolder();
    if (m_bKeepMainFile) {
        // What did not load stays on disk under a name of its own; a file
        // that cannot be kept (or read) is not written over.
        std::string bytes;
        if (!ReadWholeFile(strFolder + kMainFile, bytes) || KeepDamagedMainFile(bytes).IsEmpty())
            return FALSE;
        m_bKeepMainFile = FALSE;
    }
    if (!SaveFileAtomically(strFolder + kMainFile, MakeIndicatorFile(defs)))
        return FALSE;
    m_bKeepMainFile = FALSE;
    return TRUE;
}

namespace {

// The tail search reads at most this many bytes of records for each byte
// after the damaged record. A wrong offset mostly fails within a name field
// and a run of records is walked once, so a damaged file stays well inside
// it; a crafted file that makes many offsets read far gives up its tail
// instead of taking time that grows with the square of its size.
constexpr size_t kTailSearchReadsPerByte = 64;

// The first offset after nFrom from which strict records follow one another
// to the very end of the data; npos when there is none, or when the search
// has read its allowance (nRead counts the bytes read). A record's length is
// known only from its own counts, so after a damaged one the next can only
// be searched for; demanding an unbroken run of well-formed records up to
// the last byte keeps a run of bytes taken at a wrong offset from passing as
// definitions. Each offset is tried once, whatever run reaches it.
size_t FindIntactTail(const std::string& bytes, size_t nFrom, size_t& nRead)
{
    enum : signed char { kUnknown = 0, kReachesEnd = 1, kFails = -1 };
    const size_t nAllowance = kTailSearchReadsPerByte * (bytes.size() - nFrom);
    std::vector<signed char> state(bytes.size() + 1, kUnknown);
    state[bytes.size()] = kReachesEnd;
    std::vector<size_t> path;
    size_t nSearchRead = 0;
    for (size_t nStart = nFrom + 1; nStart < bytes.size(); ++nStart) {
        path.clear();
        size_t nPos = nStart;
        while (state[nPos] == kUnknown) {
            if (nSearchRead > nAllowance)
                return std::string::npos;
            path.push_back(nPos);
            size_t nUsed = 0;
            const BOOL bRead = CIndicatorDef::CheckRecord(bytes.data() + nPos, bytes.size() - nPos, nUsed);
            nSearchRead += nUsed;
            nRead += nUsed;
            if (!bRead || nUsed == 0) {
                state[nPos] = kFails;
                break;
            }
            nPos += nUsed;
        }
        const signed char result = state[nPos];
        for (size_t n : path)
            state[n] = result;
        if (result == kReachesEnd)
            return nStart;
    }
    return std::string::npos;
}

}  // namespace

BOOL ParseIndicatorFile(const std::string& bytes, std::vector<std::unique_ptr<CIndicatorDef>>& defs,
                        size_t* pnRead, int* pnBeyond)
{
    size_t nRead = 0;
    if (pnRead)
        *pnRead = 0;
    if (pnBeyond)
        *pnBeyond = 0;
    if (bytes.size() < 2)
        return bytes.empty();
    const int nCount =
        static_cast<short>(static_cast<unsigned char>(bytes[0]) | (static_cast<unsigned char>(bytes[1]) << 8));
    // The count is not trusted as a limit: the records that follow it are the
    // user's definitions whatever it says, up to what a file can hold.
    size_t nPos = 2;
    int nTaken = 0;
    BOOL bDamaged = FALSE;
    while (nPos < bytes.size() && nTaken < kMaxIndicatorRecords) {
        auto p = std::make_unique<CIndicatorDef>();
        size_t nUsed = 0;
        const BOOL bRead = p->ReadRecord(bytes.data() + nPos, bytes.size() - nPos, nUsed);
        nRead += nUsed;
        if (!bRead) {
            // Cut short by the end of the file, or no definition a user made:
            // the definitions after it are taken when they can be found for
            // sure.
            if (bDamaged)
                break;
            bDamaged = TRUE;
            nPos = FindIntactTail(bytes, nPos, nRead);
            if (nPos == std::string::npos)
                break;
            continue;
        }
        nPos += nUsed;
        defs.push_back(std::move(p));
        nTaken++;
    }
    // Records past the limit are counted, not taken: a file that holds more
    // than the list can is told as such rather than as damaged.
    int nBeyond = 0;
    for (size_t nAt = nPos, nUsed = 0; nTaken == kMaxIndicatorRecords && nAt < bytes.size(); nAt += nUsed, nBeyond++) {
        const BOOL bRead = CIndicatorDef::CheckRecord(bytes.data() + nAt, bytes.size() - nAt, nUsed);
        nRead += nUsed;
        if (!bRead || nUsed == 0)
            break;
    }
    if (pnBeyond)
        *pnBeyond = nBeyond;
    if (pnRead)
        *pnRead = nRead;
    return !bDamaged && nPos == bytes.size() && nTaken == std::max(nCount, 0);
}

BOOL ReadIndicatorFile(const CString& strPath, std::vector<std::unique_ptr<CIndicatorDef>>& defs, BOOL* pbWhole,
                       int* pnBeyond)
{
    std::string bytes;
    if (!ReadWholeFile(strPath, bytes))
        return FALSE;
    const BOOL bWhole = ParseIndicatorFile(bytes, defs, nullptr, pnBeyond);
    // Not even a count: nothing of it is an indicator file.
    if (pbWhole)
        *pbWhole = bWhole && bytes.size() >= 2;
    return TRUE;
}

std::string MakeIndicatorFile(const std::vector<const CIndicatorDef*>& defs)
{
    // (Callers never pass more than the count can say: SaveFormulas refuses.)
    size_t nCount = std::min<size_t>(defs.size(), kMaxIndicatorRecords);
    std::string out;
    out.push_back(static_cast<char>(nCount & 0xFF));
    out.push_back(static_cast<char>((nCount >> 8) & 0xFF));
    for (size_t i = 0; i < nCount; i++)
        defs[i]->AppendRecord(out);
    return out;
}
