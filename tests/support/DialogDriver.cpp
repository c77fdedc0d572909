#include "DialogDriver.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include "TestSupport.h"
#include "platform/Wnd.h"

namespace testsupport {

bool ActivateDialog(CWnd* pDlg)
{
    QWidget* w = pDlg->m_hWnd;
    w->activateWindow();
    return PumpUntil([w] { return QApplication::activeWindow() == w; }, 3000);
}

void ClickControl(CWnd* pDlg, int nID, ClickAt at)
{
    QWidget* dlg = pDlg->m_hWnd;
    QWidget* w = pDlg->GetDlgItem(nID)->m_hWnd;
    const int x = at == ClickAt::Left ? 4 : at == ClickAt::Right ? w->width() - 4 : w->width() / 2;
    QTest::mouseClick(dlg->windowHandle(), Qt::LeftButton, Qt::NoModifier, w->mapTo(dlg, QPoint(x, w->height() / 2)));
    QApplication::processEvents();
}

void TypeText(CWnd* pDlg, const char* pszText)
{
    for (const char* c = pszText; *c; ++c) QTest::keyClick(pDlg->m_hWnd->windowHandle(), *c);
}

void PressKey(CWnd* pDlg, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(pDlg->m_hWnd->windowHandle(), key, modifiers);
}

}  // namespace testsupport
