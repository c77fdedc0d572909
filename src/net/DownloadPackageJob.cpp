/*
 * Requests one package by id and name and appends the reply's chunks, in order, to a buffer in the
 * application session. The first matching reply fixes the size and empties that buffer; later ones
 * must repeat the size and start where the received bytes end. Id, name and text reach the session
 * only with the last byte, and m_bDelivered tells that ending from one without a package.
 */
#include "net/DownloadPackageJob.h"

#include "data/GbkField.h"
#include "net/AppSession.h"

namespace {

// Id at 0, name at 4, text at 24, size at 44, offset at 48, chunk length at 52; the chunk follows
// at 56.
constexpr int kReplyHead = 56;

}  // namespace

CPackageJob::CPackageJob()
{
    InitStep(JOB_PACKAGE);
}

int CPackageJob::BuildBody(BYTE* pDst)
{
    DWORD dwId = static_cast<DWORD>(m_nPackageId);
    int n = PutNetField(pDst, &dwId, 4);
    n += PadFixedText(pDst + n, m_strPackageName, PACKAGE_NAME_SIZE);
    return n;
}

void CPackageJob::RefreshCounts()
{
    // Whole kilobytes, rounded down: 10000 bytes arriving as 4000, 4000 and 2000 show 3, 7 and 9
    // of 9.
    m_nTotal = m_nSize > 0 ? m_nSize / 1024 : 0;
    m_nDone = m_nReceived / 1024;
}

void CPackageJob::OnReply(const BYTE* pBody, short nLength)
{
    m_byStatus = JOB_STATUS_RUNNING;
    if (!pBody || nLength < kReplyHead) return;
    DWORD dwId = 0, dwSize = 0, dwOffset = 0, dwChunk = 0;
    CString strName, strText;
    GetNetField(&dwId, pBody, 4);
    ReadGbkField(strName, pBody + 4, PACKAGE_NAME_SIZE);
    ReadGbkField(strText, pBody + 24, PACKAGE_NAME_SIZE);
    // The reply's name is read without blanks; ours is compared cleaned the
    // same way, so a name with blanks matches too.
    std::string padded(PACKAGE_NAME_SIZE, ' ');
    PadFixedText(padded.data(), m_strPackageName, PACKAGE_NAME_SIZE);
    const CString strOwn = CleanGbkText(padded.data(), PACKAGE_NAME_SIZE);
    if (static_cast<int>(dwId) != m_nPackageId || strName != strOwn) return;

    GetNetField(&dwSize, pBody + 44, 4);
    CAppSession& app = GetAppSession();
    if (m_nSize < 0) {
        // One past the limit stands for every larger size, so the cast cannot turn negative and
        // look like "no reply yet".
        m_nSize = static_cast<int>(dwSize > static_cast<DWORD>(PACKAGE_SIZE_MAX) ? PACKAGE_SIZE_MAX + 1 : dwSize);
        app.m_pPackage.clear();
        app.m_pPackage.shrink_to_fit();
        app.m_nPackageSize = 0;
        // The buffer grows with the chunks that arrive, never to what a
        // reply only announces.
        if (m_nSize <= PACKAGE_SIZE_MAX) app.m_nPackageSize = m_nSize;
    }
    if (m_nSize > PACKAGE_SIZE_MAX) {
        // No buffer for it: the step ends without a package.
        m_byStatus = JOB_STATUS_DONE;
        RefreshCounts();
        return;
    }
    GetNetField(&dwOffset, pBody + 48, 4);
    // A repeated chunk is dropped here: with 4000 bytes received, offset 0 no longer matches and
    // the step stays running.
    if (dwSize == static_cast<DWORD>(m_nSize) && dwOffset == static_cast<DWORD>(m_nReceived)) {
        GetNetField(&dwChunk, pBody + 52, 4);
        const int nChunk = static_cast<int>(dwChunk);
        // The chunk must lie inside this reply's body as well.
        if (nChunk >= 0 && nChunk <= PACKAGE_CHUNK_MAX && nChunk <= nLength - kReplyHead) {
            // The session's buffer is shared; if it no longer holds exactly the bytes counted
            // here, the step ends undelivered.
            const BOOL bHaveBuffer =
                app.m_nPackageSize == m_nSize && app.m_pPackage.size() == static_cast<size_t>(m_nReceived);
            if (bHaveBuffer && static_cast<long long>(m_nReceived) + nChunk <= app.m_nPackageSize) {
                app.m_pPackage.insert(app.m_pPackage.end(), pBody + kReplyHead, pBody + kReplyHead + nChunk);
                m_nReceived += nChunk;
                if (m_nReceived == m_nSize) {
                    app.m_nPackageId = m_nPackageId;
                    app.m_strPackageName = m_strPackageName;
                    app.m_strPackageText = strText;
                    m_byStatus = JOB_STATUS_DONE;
                    m_bDelivered = TRUE;
                }
            } else {
                m_byStatus = JOB_STATUS_DONE;
            }
        }
    }
    RefreshCounts();
}
