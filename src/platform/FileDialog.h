// The file open and save dialogs. The filter is the system's form
// ("文本文件 (*.txt)|*.txt||"); the proposed file may carry a folder (a
// system path, relative ones in the application folder). Tests install a
// hook that answers in place of the user.
#pragma once

#include <functional>

#include "platform/CString.h"
#include "platform/WinTypes.h"

class CWnd;

// Flags
constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;

class CFileDialog
{
public:
    CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt = nullptr, LPCTSTR lpszFileName = nullptr,
                DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR lpszFilter = nullptr,
                CWnd* pParentWnd = nullptr);

    // IDOK with a chosen file, IDCANCEL otherwise.
    int DoModal();
    // The chosen file as an absolute system path (GBK, backslashes); the
    // default extension is added when the name has none.
    CString GetPathName() const { return m_strPathName; }
    // The chosen file's name without its folder.
    CString GetFileName() const;

    BOOL IsOpenDialog() const { return m_bOpenFileDialog; }
    const CString& GetDefExt() const { return m_strDefExt; }
    // The proposed file as given.
    const CString& GetProposedName() const { return m_strFileName; }
    const CString& GetFilter() const { return m_strFilter; }
    DWORD GetFlags() const { return m_dwFlags; }

private:
    BOOL m_bOpenFileDialog;
    CString m_strDefExt;
    CString m_strFileName;
    DWORD m_dwFlags;
    CString m_strFilter;
    CWnd* m_pParentWnd;
    CString m_strPathName;
};

// Answers a file dialog in place of the user: IDOK with the system path to
// take, or IDCANCEL. An empty hook restores the real dialog; returns the
// previous hook.
using FileDialogHook = std::function<int(const CFileDialog& dlg, CString& strPath)>;
FileDialogHook SetFileDialogHook(FileDialogHook hook);
