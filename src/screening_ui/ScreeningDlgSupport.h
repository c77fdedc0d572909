// What the screening dialogs share: their workers' end of run and their hand
// over to the UI thread, and the union of chosen sectors as a stock range.
#pragma once

#include <functional>
#include <vector>

#include "platform/CString.h"
#include "platform/DateTime.h"
#include "platform/Message.h"
#include "screening/ConditionFile.h"

class CDataExchange;
class CGoods;
class CScreeningRun;
class CStockGroup;
class CWnd;
class CWorkerProgressDlg;

// A condition's days as typed: the condition files keep them in 16 bits, so
// a figure below 0 or above 32767 is refused and told, never wrapped.
void DDV_ConditionDays(CDataExchange* pDX, int nDays);

// The worker's last touch of the progress dialog: done event, running flag,
// then the closing command.
void EndScreeningWorker(CWorkerProgressDlg* pDlg, int nCommand);
// The sector chooser in its several-sectors mode: FALSE unless it ended with
// OK and a sector. The stocks of the chosen sectors, each once, in sector
// order; their names joined by "+", an intersection's in parentheses.
BOOL ChooseRangeSectors(CWnd* pParent, std::vector<CGoods*>& stocks, CString& strName);
// The sector chooser in its one-sector mode: FALSE unless exactly one sector
// was chosen.
BOOL ChooseResultSector(CWnd* pParent, CString& strClass, CString& strSector);
// Said when the hits could not be written into their result sector.
constexpr char kResultSectorFailedText[] = "结果板块保存失败!";
void ReportResultSectorFailure();
// "保存至板块": the chosen sector becomes the result sector; when the last
// run's hits were not written yet, the range group takes its names and they
// are written. TRUE when they were written now.
BOOL SaveHitsToChosenSector(CWnd* pParent, CStockGroup& group, CString& strClass, CString& strSector, int& bUnsaved);
// The base date the screens start with: noon of the market's trading date
// the server gave, the machine's date and time before it gave any.
CTime ScreeningBaseDate();
// Opens the stock of a range entry in the main view as a typed "%07ld" code.
void OpenRangeEntry(const CString& strEntry, const std::function<void(const CString&)>& openStock);

// The run on the progress dialog's worker: the progress spans the run's
// range, every screened stock sets the caption ("<title>:已选出%d个股票"), the
// status line and the position, and the dialog's cancel event stops it. The
// progress is reset afterwards; the hits in range order.
std::vector<DWORD> RunScreeningOnProgress(CWorkerProgressDlg* pDlg, CScreeningRun& run, const CString& strTitle);
// Whether the formula list has the indicator of every condition that reads
// one; else the user is told which is missing ("找不到指标X,选股未进行!") and
// FALSE: a condition made or saved before its indicator was renamed or
// deleted would screen nothing and pass for a screen without hits.
BOOL ConditionIndicatorsFound(const ConditionList& conditions);
// Tells that a screen cannot run without the indicator; FALSE.
BOOL TellIndicatorMissing(const CString& strName);
// "保存条件": asks a name for the conditions (none: "当前没有任何选股条件!")
// and writes them into the folder's file of that name (a failed write
// said). TRUE when written.
BOOL SaveConditionsAs(CWnd* pParent, int nFolder, const ConditionList& conditions);
