#include "net/DownloadExRightJob.h"

#include <cstring>
#include <string>

#include "data/DataTables.h"
#include "net/AppSession.h"
#include "data/ExRight.h"
#include "platform/File.h"
#include "platform/MessageBox.h"
#include "platform/Sync.h"

namespace {

constexpr int kReplyHead = 10;

}  // namespace

CExRightJob::CExRightJob()
{
    InitStep(JOB_EX_RIGHTS);
}

int CExRightJob::BuildBody(BYTE* pDst)
{
    DWORD dwDate = static_cast<DWORD>(GetAppSession().m_nCqUpDate);
    return PutNetField(pDst, &dwDate, 4);
}

void CExRightJob::OnReply(const BYTE* pBody, short nLength)
{
    if (!pBody || nLength < kReplyHead) return;
    DWORD dwTotal = 0, dwDone = 0;
    short nLines = 0;
    GetNetField(&dwTotal, pBody, 4);
    GetNetField(&dwDone, pBody + 4, 4);
    GetNetField(&nLines, pBody + 8, 2);
    m_nTotal = static_cast<int>(dwTotal);
    m_nDone = static_cast<int>(dwDone);
    if (nLines < 0) nLines = 0;
    // Every line's length comes from the peer: a line that does not lie
    // wholly inside the body ends the reading of this reply.
    int nAt = kReplyHead;
    for (int i = 0; i < nLines; ++i) {
        if (nAt + 2 > nLength) break;
        WORD wLen = 0;
        GetNetField(&wLen, pBody + nAt, 2);
        nAt += 2;
        if (nAt + wLen > nLength) break;
        const char* p = reinterpret_cast<const char*>(pBody + nAt);
        int nText = static_cast<int>(strnlen(p, wLen));
        if (nText > EXRIGHT_LINE_MAX) nText = EXRIGHT_LINE_MAX;
        m_lines.push_back(CString(p, nText));
        nAt += wLen;
    }
    if (static_cast<long long>(nLines) + m_nDone < static_cast<long long>(dwTotal)) {
        m_byStatus = JOB_STATUS_RUNNING;
        return;
    }
    m_byStatus = JOB_STATUS_DONE;
    m_bSaved = AppendLines();
    m_lines.clear();
    m_bRebuilt = Rebuild();
    m_bStored = m_bRebuilt && StoreTable();
    // The date moves on only when the lines and the table are stored, so a
    // failed update is fetched again.
    if (m_bSaved && m_bStored) {
        int nTradeDate;
        {
            CSingleLock lock(&GetDataTables().m_dataLock, TRUE);
            nTradeDate = GetDataTables().m_nTradeDate;
        }
        GetAppSession().m_nCqUpDate = nTradeDate;
    }
}

BOOL CExRightJob::AppendLines()
{
    CFile file;
    if (!file.Open(EXRIGHT_TEXT_FILE, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite)) return FALSE;
    LONGLONG nEnd = file.SeekToEnd();
    if (nEnd < 0) return FALSE;
    // A last line without its line end is what a power cut left of an
    // earlier append: it goes, or the first new line would run on from it
    // into an event no server sent.
    if (nEnd > 0) {
        std::string held;
        if (!ReadWholeFile(EXRIGHT_TEXT_FILE, held)) return FALSE;
        const size_t nLineEnd = held.rfind('\n');
        const LONGLONG nWhole = nLineEnd == std::string::npos ? 0 : static_cast<LONGLONG>(nLineEnd) + 1;
        if (nWhole < nEnd) {
            if (!file.SetLength(static_cast<ULONGLONG>(nWhole)) || file.Seek(nWhole, CFile::begin) != nWhole)
                return FALSE;
            nEnd = nWhole;
        }
    }
    std::string text;
    // The file's first line is read past as its heading: a new file whose
    // first line would be an event (a code) gets a heading of its own, or
    // that event would never reach the table.
    const CString strFirst = m_lines.empty() ? CString() : m_lines.front();
    if (nEnd == 0 && !strFirst.IsEmpty() && strFirst[0] >= '0' && strFirst[0] <= '9') {
        text += EXRIGHT_TEXT_HEADING;
        text += "\r\n";
    }
    for (const CString& strLine : m_lines) {
        text += strLine.str();
        text += "\r\n";
    }
    BOOL bOk = text.empty() || file.Write(text.data(), static_cast<UINT>(text.size()));
    bOk = file.Flush() && bOk;
    file.Close();
    return bOk;
}

BOOL CExRightJob::Rebuild()
{
    // Built apart and swapped in whole: a file that cannot be read leaves
    // the table as it was.
    CExRightArray records;
    if (ReadExRightTextFile(records) < 0) {
        AfxMessageBox("引入文本除权文件不可读!");
        return FALSE;
    }
    GetDataTables().RebuildExRights(records);
    return TRUE;
}

BOOL CExRightJob::StoreTable()
{
    // A start on the same trading day fetches nothing and loads the stored
    // table: unstored, it would lack the events that came.
    if (GetDataTables().SaveExRights()) return TRUE;
    ReportSaveFailure("除权文件");
    return FALSE;
}
