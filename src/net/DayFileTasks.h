// The day files of the whole market as file tasks of the download dialog:
// every named stock of "全部股票" and the two market indexes the indicators
// compare a stock with (their strength, beat and relative lines and the
// Pellan screens read the index's day file).
#pragma once

#include "platform/CString.h"

class CDownLoadDlg;

enum : int {
    DAY_FILES_SHANGHAI = 1,
    DAY_FILES_SHENZHEN = 2,
    DAY_FILES_BOTH = 3,
};

// Adds a task per day file of the markets in nMarkets (DAY_FILES_*), fetched
// from strHost + "/SHDay/" or "/SZDay/" + "%06d.day" into the security's day
// file. bResume: a file already there is resumed where it ends; otherwise it
// is fetched whole. Returns the number of tasks added (a path too long for a
// task is refused and counted by the dialog).
int AddDayFileTasks(CDownLoadDlg& dlg, const CString& strHost, int nMarkets, BOOL bResume);
