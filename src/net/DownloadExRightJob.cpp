#include "net/DownloadExRightJob.h"

#include <cstring>
#include <string>

#include "data/DataTables.h"
#include "net/AppSession.h"
#include "data/ExRight.h"
#include "platform/File.h"
#include "platform/MessageBox.h"
#include "platform/SystemPath.h"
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
    // The file is replaced whole, its bytes and the new lines: a power cut
    // leaves it as it was or with every line, never a line torn. A file
    // that cannot be read (or is over the length read) is left as it is.
    m_bComposed = FALSE;
    m_text.clear();
    std::string& text = m_text;
    if (PathExists(EXRIGHT_TEXT_FILE) && !ReadPlainFile(EXRIGHT_TEXT_FILE, text, EXRIGHT_FILE_MAX_BYTES)) return FALSE;
    m_bComposed = TRUE;
    if (m_lines.empty()) return TRUE;
    // A last line without its line end (an editor saves many a file so) is
    // a line every reader takes: its line end goes before the new lines, or
    // the first of them would run on from it.
    if (!text.empty() && text.back() != '\n') text += text.back() == '\r' ? "\n" : "\r\n";
    // The file's first line is read past as its heading: a new file whose
    // first line would be an event (a code) gets a heading of its own, or
    // that event would never reach the table.
    if (text.empty() && IsExRightEventLine(m_lines.front().str())) {
        text += EXRIGHT_TEXT_HEADING;
        text += "\r\n";
    }
    for (const CString& strLine : m_lines) {
        text += strLine.str();
        text += "\r\n";
    }
    return SaveFileAtomically(EXRIGHT_TEXT_FILE, text);
}

BOOL CExRightJob::Rebuild()
{
    // Built apart and swapped in whole: a file that cannot be read leaves
    // the table as it was.
    // The text as the file now holds it, or would where it could not be
    // written (a full disk): the table has the events that came either way,
    // and the date stays for them to be fetched again.
    CExRightArray records;
    if (m_bComposed) {
        ReadExRightTextBytes(m_text, records, TRUE);
        m_text.clear();
    } else if (ReadExRightTextFile(records) < 0) {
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
