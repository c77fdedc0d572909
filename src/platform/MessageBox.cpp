#include "platform/MessageBox.h"

#include <mutex>

namespace {

std::mutex g_mutex;
MessageBoxHook g_hook;
CString g_caption;
// The time limit of the box this thread is showing, 0 for none.
thread_local UINT t_nTimeout = 0;

}  // namespace

CString GetMessageBoxCaption()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_caption;
}

void SetMessageBoxCaption(const CString& caption)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_caption = caption;
}

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    MessageBoxHook previous = std::move(g_hook);
    g_hook = std::move(hook);
    return previous;
}

int GetDefaultMessageBoxAnswer(UINT type)
{
    static const int kButtons[][3] = {
        {IDOK, 0, 0},                     // MB_OK
        {IDOK, IDCANCEL, 0},              // MB_OKCANCEL
        {IDABORT, IDRETRY, IDIGNORE},     // MB_ABORTRETRYIGNORE
        {IDYES, IDNO, IDCANCEL},          // MB_YESNOCANCEL
        {IDYES, IDNO, 0},                 // MB_YESNO
        {IDRETRY, IDCANCEL, 0},           // MB_RETRYCANCEL
    };
    UINT kind = type & MB_TYPEMASK;
    if (kind >= sizeof kButtons / sizeof kButtons[0]) kind = 0;
    UINT def = (type & MB_DEFMASK) >> 8;
    if (def > 2 || kButtons[kind][def] == 0) def = 0;
    return kButtons[kind][def];
}

int MessageBox(const CString& text, const CString& caption, UINT type)
{
    MessageBoxHook hook;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        hook = g_hook;
    }
    // A box without a caption of its own carries the application's title.
    const CString shown = caption.IsEmpty() ? GetMessageBoxCaption() : caption;
    // The hook runs outside the lock: a real box spins an event loop that may
    // show another box.
    return hook ? hook(text, shown, type) : GetDefaultMessageBoxAnswer(type);
}

int MessageBoxTimeout(const CString& text, const CString& caption, UINT type, UINT nMilliseconds)
{
    struct Limit
    {
        UINT nSaved = t_nTimeout;
        ~Limit() { t_nTimeout = nSaved; }
    } limit;
    t_nTimeout = nMilliseconds;
    return MessageBox(text, caption, type);
}

UINT GetMessageBoxTimeout()
{
    return t_nTimeout;
}

int AfxMessageBox(const CString& text, UINT type)
{
    return MessageBox(text, GetMessageBoxCaption(), type);
}

void ReportSaveFailure(const CString& strWhat)
{
    AfxMessageBox("保存" + strWhat + "出错，操作失败！", MB_OK | MB_ICONERROR);
}
