// 11258: the ex-rights events published since the last update, as text lines
// appended to "tvcq.txt"; the application's ex-rights table is then rebuilt
// from that file, with what the user did in 除权管理 over it, and stored.
#pragma once

#include <string>

#include "data/ExRight.h"
#include "net/DownloadJob.h"

// Longest line text kept.
constexpr int EXRIGHT_LINE_MAX = 1023;

class CExRightJob : public CDownloadJob
{
public:
    CExRightJob();
    void OnReply(const BYTE* pBody, short nLength) override;

    std::vector<CString> m_lines;
    // After the last reply: the lines reached the file, the table was
    // rebuilt from it and stored in "data\TVcq.dat".
    BOOL m_bSaved = FALSE;
    BOOL m_bRebuilt = FALSE;
    BOOL m_bStored = FALSE;

protected:
    int BuildBody(BYTE* pDst) override;

private:
    // Appends the collected lines to the text file; FALSE when it cannot be
    // written.
    BOOL AppendLines();
    // Rebuilds the table from the file; FALSE when the file cannot be read.
    BOOL Rebuild();
    // Stores the table; a failed write is told. FALSE then.
    BOOL StoreTable();

    // The text file with the collected lines, as AppendLines made it
    // (m_bComposed: the old file could be read), whether or not it could be
    // written; Rebuild reads it.
    std::string m_text;
    BOOL m_bComposed = FALSE;
};
