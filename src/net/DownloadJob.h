// Download steps: the units of work of the download dialog's queue. Every
// step is a request record, so the same object either travels over the quote
// socket (body built and replies parsed by the step) or serves as the
// parameter block of an HTTP worker thread.
#pragma once

#include <vector>

#include "net/SockData.h"
#include "platform/CString.h"

// Step kinds (the header type of the request; a reply carries the type + 1).
enum : WORD {
    JOB_STOCK_CODES = 11003,
    JOB_STOCK_INFO = 11211,
    JOB_TODAY_TREND = 11213,
    JOB_DAY_BARS = 11215,
    JOB_NEWS = 11217,
    JOB_PACKAGE = 11250,
    JOB_SECTOR_LIST = 11251,
    JOB_BASE_INFO = 11252,
    JOB_ANNUAL_REPORT = 11253,
    JOB_UPDATE_CHECK = 11255,
    JOB_HOLDER = 11256,
    JOB_MAIN_FORCE = 11257,
    JOB_EX_RIGHTS = 11258,
};

// m_byStatus
constexpr BYTE JOB_STATUS_WAITING = 0;
constexpr BYTE JOB_STATUS_RUNNING = 1;
constexpr BYTE JOB_STATUS_DONE = 0xFF;

class CDownloadJob : public CSockData
{
public:
    CDownloadJob();
    ~CDownloadJob() override;

    void OnReply(const BYTE* pBody, short nLength) override;
    // Header and body while the type is still the step's own; a withdrawn
    // step (type 0) goes as a bare header.
    short Build(BYTE* pDst) override;
    virtual CString GetTitle() const;
    virtual CString GetProgressText() const;
    // The low 16 bits of the counters.
    virtual short GetTotal() const;
    virtual short GetDone() const;

    // The step's own kind, whatever the header holds now.
    WORD GetKind() const { return m_wKind; }
    // TRUE for the kinds an HTTP worker runs.
    static BOOL IsHttpKind(WORD wType);

    BYTE m_byStatus = JOB_STATUS_WAITING;
    int m_nTotal = 0;
    int m_nDone = 0;

protected:
    // Takes a fresh serial and sets the type.
    void InitStep(WORD wType);
    // Writes the request body at pDst; returns its length.
    virtual int BuildBody(BYTE* pDst);

private:
    WORD m_wKind = 0;
};

// 11003: the stock codes and names of the whole market.
class CStockCodeJob : public CDownloadJob
{
public:
    CStockCodeJob();
    void OnReply(const BYTE* pBody, short nLength) override;

protected:
    int BuildBody(BYTE* pDst) override;
};

// The parameter blocks of the HTTP steps.
class CStockInfoJob : public CDownloadJob
{
public:
    CStockInfoJob();
    int m_nTypeMask = 0;
    std::vector<DWORD> m_codes;
    int m_nFromCode = 0;
    int m_nToCode = 0;

protected:
    explicit CStockInfoJob(WORD wType);
};

class CTodayTrendJob : public CStockInfoJob
{
public:
    CTodayTrendJob();
};

class CBaseInfoJob : public CStockInfoJob
{
public:
    CBaseInfoJob();
};

class CAnnualReportJob : public CStockInfoJob
{
public:
    CAnnualReportJob();
};

class CDayBarJob : public CStockInfoJob
{
public:
    CDayBarJob();
    BYTE m_bDayBars = 1;
    int m_nFromDate = 0;
    int m_nToDate = 0;
};

class CNewsJob : public CDownloadJob
{
public:
    CNewsJob();
    WORD m_wCategory = 0;
    int m_nFromDate = 0;
    int m_nToDate = 0;
};

class CSectorListJob : public CDownloadJob
{
public:
    CSectorListJob();
};

class CUpdateCheckJob : public CDownloadJob
{
public:
    CUpdateCheckJob();
};

class CHolderJob : public CDownloadJob
{
public:
    CHolderJob();
};

class CMainForceJob : public CDownloadJob
{
public:
    CMainForceJob();
};

// Digits 2 or 3: the value rounded half up to that many decimals; any other
// digit count gives 0.
float RoundToDecimals(float fValue, short nDigits);
