// The stock record's side of the data tree: the paths of its files, the bar
// file merges and the big-order file.
#include <cstring>
#include <string>
#include <vector>

#include "data/DataTables.h"
#include "data/BarFile.h"
#include "data/Goods.h"
#include "data/IndexDayData.h"
#include "platform/File.h"
#include "platform/SystemPath.h"

namespace {

// application folder + "data\" + market + "\" + folder + "\" + code + suffix
CString MakeTreePath(bool bShenzhen, const char* pszFolder, int nCode, const CString& strSuffix)
{
    CString path;
    path.Format("%sdata\\%s\\%s\\%06ld", static_cast<const char*>(GetAppFolder()), bShenzhen ? "shenzhen" : "shanghai",
                pszFolder, static_cast<long>(nCode));
    return path + strSuffix;
}

CString Suffix(const char* pszFormat, int n)
{
    CString s;
    s.Format(pszFormat, n);
    return s;
}

template <typename T>
std::string_view AsBytes(const std::vector<T>& records)
{
    return std::string_view(reinterpret_cast<const char*>(records.data()), records.size() * sizeof(T));
}

}  // namespace

int GetMinuteKeyDate()
{
    CSingleLock lock(&GetDataTables().m_dataLock, TRUE);
    return GetDataTables().m_nTradeDate > 0 ? GetDataTables().m_nTradeDate : GetLocalDateInt();
}

CString CGoods::GetHisDayFilePath(int n) const
{
    return MakeTreePath(m_cMarket != 0, "hisday", m_nCode, Suffix(".%dday", n));
}

CString CGoods::GetHisMinFilePath(int n) const
{
    return MakeTreePath(m_cMarket != 0, "hismin", m_nCode, Suffix(".%dnmn", n));
}

CString CGoods::GetBigBillFilePath() const { return MakeTreePath(m_cMarket != 0, "buysell\\bb", m_nCode, ".bb"); }

// The review path alone names Shenzhen by market 1.
CString CGoods::GetReviewFilePath() const { return MakeTreePath(m_cMarket == 1, "review", m_nCode, ".rvd"); }

CString CGoods::GetMinuteFilePath() const { return MakeTreePath(m_cMarket != 0, "minute", m_nCode, ".min"); }

CString CGoods::GetBsFilePath() const { return MakeTreePath(m_cMarket != 0, "buysell\\bs", m_nCode, ".bs"); }

CString CGoods::GetBs2FilePath() const { return MakeTreePath(m_cMarket != 0, "buysell\\bs2", m_nCode, ".bs2"); }

CString CGoods::GetTranExpFilePath() const
{
    return MakeTreePath(m_cMarket != 0, "buysell\\tranExp", m_nCode, ".Exp");
}

CString CGoods::GetBgFilePath() const { return MakeTreePath(m_cMarket != 0, "buysell\\bg", m_nCode, ".bg"); }

CString CGoods::GetPvFilePath() const { return MakeTreePath(m_cMarket != 0, "bar", m_nCode, ".pv"); }

CString CGoods::GetInfoTextPath() const { return MakeTreePath(m_cMarket != 0, "info", m_nCode, ".txt"); }

CString CGoods::GetInfoPdfPath() const { return MakeTreePath(m_cMarket != 0, "info", m_nCode, ".pdf"); }

CString CGoods::GetToolFilePath(int n) const
{
    return MakeTreePath(m_cMarket != 0, "Tool", m_nCode, Suffix(".tl%d", n));
}

void CGoods::MergeBarFile(const CString& strPath, const BarFileRecord* pRecords, short nCount, int bDayFile, int n)
{
    if (pRecords == nullptr || nCount <= 0)
        return;
    const int nTradeDate = bDayFile ? 0 : GetMinuteKeyDate();
    BOOL bChanged = FALSE;
    {
        // A download worker and a chart may merge into one file at once: the
        // read, merge and write go as one.
        CSingleLock lock(&GetDataTables().m_dataLock, TRUE);
        std::vector<BarFileRecord> old;
        // A file that is there but cannot be read is left alone rather than
        // replaced by the new bars alone.
        if (!ReadBarFile(strPath, old, bDayFile) && FileExists(strPath))
            return;
        // Every bar of the file is kept, however many it holds: reading fewer
        // would cut them off on the rewrite. Records that cannot be bars are
        // not written again.
        const std::vector<BarFileRecord> merged = MergeBarRecords(old, pRecords, nCount, bDayFile, nTradeDate);
        bChanged = merged.size() != old.size() ||
                   (!merged.empty() && std::memcmp(merged.data(), old.data(), merged.size() * sizeof(BarFileRecord)) != 0);
        // A folder that does not exist is not created: the write is dropped.
        SaveFileAtomically(strPath, AsBytes(merged));
    }
    // Taken outside the data lock: an indicator worker holds the record's
    // lock and then the data lock.
    if (bDayFile && bChanged) ForgetIndicatorValues();
    if (n != 0) {
        const int nFullCode = GetFullCode();
        for (CIndexDayData* pStore : {&GetDataTables().m_indexBarsSH, &GetDataTables().m_indexBarsSZ}) {
            if (pStore->m_nFullCode == nFullCode) {
                pStore->Load(bDayFile, n);
                break;
            }
        }
    }
}

BarFileRecord* CGoods::ReadLastDayBar() const
{
    CFile file;
    ULONGLONG k = 0;
    if (!OpenBarFile(file, GetHisDayFilePath(1), k))
        return nullptr;
    if (k == 0 || file.Seek(static_cast<LONGLONG>((k - 1) * BAR_FILE_RECORD_SIZE), CFile::begin) < 0)
        return nullptr;
    auto* pRecord = new BarFileRecord;
    if (file.Read(pRecord, sizeof(BarFileRecord)) != sizeof(BarFileRecord)) {
        delete pRecord;
        return nullptr;
    }
    return pRecord;
}

void CGoods::MergeBigBillFile(const BigBillRecord* pRecords, int nCount)
{
    if (pRecords == nullptr || nCount <= 0)
        return;
    const CString strPath = GetBigBillFilePath();
    CSingleLock lock(&GetDataTables().m_dataLock, TRUE);
    std::string bytes;
    if (!ReadWholeFile(strPath, bytes) && FileExists(strPath))
        return;
    const std::vector<BigBillRecord> merged = MergeBigBillRecords(ParseBigBillRecords(bytes), pRecords, nCount);
    SaveFileAtomically(strPath, AsBytes(merged));
}

void CGoods::LoadBigBillFile(BOOL bReset)
{
    CSingleLock lock(&m_bigBillLock, TRUE);
    if (bReset) {
        m_mapBigBill.clear();
        m_bBigBillLoaded = 0;
    }
    if (m_bBigBillLoaded == 1)
        return;
    std::string bytes;
    if (ReadWholeFile(GetBigBillFilePath(), bytes)) {
        for (const BigBillRecord& rec : ParseBigBillRecords(bytes)) {
            BigBillTotals& totals = m_mapBigBill[rec.m_nDate];
            if (rec.m_cDirection < 0)
                totals.dSell += rec.m_fAmount;
            else if (rec.m_cDirection > 0)
                totals.dBuy += rec.m_fAmount;
        }
    }
    m_bBigBillLoaded = 1;
}

std::map<int, BigBillTotals> CGoods::CopyBigBillTotals()
{
    CSingleLock lock(&m_bigBillLock, TRUE);
    LoadBigBillFile(FALSE);
    return m_mapBigBill;
}
