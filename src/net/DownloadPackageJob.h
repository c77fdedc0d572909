// 11250: one named package of bytes from the quote server, in chunks of at
// most 4000 bytes, left whole in the application object.
#pragma once

#include "net/DownloadJob.h"

constexpr int PACKAGE_NAME_SIZE = 20;
constexpr int PACKAGE_CHUNK_MAX = 4000;
// Packages larger than this are refused as an allocation failure would be.
constexpr int PACKAGE_SIZE_MAX = 64 * 1024 * 1024;

class CPackageJob : public CDownloadJob
{
public:
    CPackageJob();
    void OnReply(const BYTE* pBody, short nLength) override;

    int m_nPackageId = 0;
    CString m_strPackageName;
    int m_nSize = -1;
    int m_nReceived = 0;
    // Set when the package was handed over whole (the view then shows the
    // sector-update window for it).
    BOOL m_bDelivered = FALSE;

protected:
    int BuildBody(BYTE* pDst) override;

private:
    // The progress in kilobytes.
    void RefreshCounts();
};
