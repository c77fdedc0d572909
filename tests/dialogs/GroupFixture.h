// A temporary application folder with sector classes and sector files, two
// stocks in the stock table, and helpers that drive the sector tree as a
// user would: posted messages pumped, names typed into the in-place edit,
// clicks on item rows.
#pragma once

#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "MessageBoxRecorder.h"
#include "TestSupport.h"
#include "data/DataTables.h"
#include "net/AppSession.h"
#include "data/Goods.h"
#include "data/StockGroup.h"
#include "dialogs/GroupTreeCtrl.h"
#include "platform/Controls.h"
#include "platform/Dialog.h"
#include "platform/Profile.h"
#include "platform/SystemPath.h"
#include "QtTestApp.h"

namespace grouptest {

using testsupport::U8;

constexpr int kShanghaiA = 600000;   // 浦发银行
constexpr int kShenzhenA = 1000001;  // 平安银行
constexpr int kUnlisted = 600036;    // in no sector

inline void EnsureApp()
{
    testsupport::EnsureQtApp("group_dialogs_test");
}

inline std::string Codes(std::initializer_list<int> codes)
{
    std::string bytes;
    for (int c : codes) {
        const auto u = static_cast<unsigned>(c);
        const char b[4] = {char(u & 0xFF), char((u >> 8) & 0xFF), char((u >> 16) & 0xFF), char(u >> 24)};
        bytes.append(b, 4);
    }
    return bytes;
}

// Delivers the messages posted so far (and those they post in turn).
inline void Pump()
{
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

inline CString Texts(const CTreeCtrl& tree, HTREEITEM hParent)
{
    CString joined;
    for (HTREEITEM h = hParent ? tree.GetChildItem(hParent) : tree.GetRootItem(); h; h = tree.GetNextSiblingItem(h)) {
        if (!joined.IsEmpty()) joined += ",";
        joined += tree.GetItemText(h);
    }
    return joined;
}

inline HTREEITEM Child(const CTreeCtrl& tree, HTREEITEM hParent, const CString& text)
{
    for (HTREEITEM h = hParent ? tree.GetChildItem(hParent) : tree.GetRootItem(); h; h = tree.GetNextSiblingItem(h))
        if (tree.GetItemText(h) == text) return h;
    return nullptr;
}

// The selected items in visible order, as texts.
inline CString SelectedTexts(const CMultiTree& tree)
{
    CString joined;
    for (HTREEITEM h = tree.GetFirstSelected(); h; h = tree.GetNextSelected(h)) {
        if (!joined.IsEmpty()) joined += ",";
        joined += tree.GetItemText(h);
    }
    return joined;
}

// Presses a key in the open edit.
inline void KeyInEdit(CGroupTreeCtrl& tree, Qt::Key key)
{
    CEdit* pEdit = tree.GetEditControl();
    ASSERT_NE(pEdit, nullptr) << "no edit open";
    // The key may end the edit, and the box goes with it.
    QPointer<QWidget> box(pEdit->m_hWnd);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(box, &press);
    if (!box) return;
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(box, &release);
}

// Types the name into the open edit and presses Enter.
inline void TypeName(CGroupTreeCtrl& tree, const CString& name)
{
    CEdit* pEdit = tree.GetEditControl();
    ASSERT_NE(pEdit, nullptr) << "no edit open";
    pEdit->SetWindowText(name);
    KeyInEdit(tree, Qt::Key_Return);
}

inline QWidget* Viewport(const CTreeCtrl& tree)
{
    auto* area = qobject_cast<QAbstractScrollArea*>(tree.m_hWnd);
    return area ? area->viewport() : tree.m_hWnd;
}

// A left click on the item's label with the modifiers.
inline void ClickItem(CTreeCtrl& tree, HTREEITEM hItem, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    tree.EnsureVisible(hItem);
    CRect rc;
    ASSERT_TRUE(tree.GetItemRect(hItem, &rc, TRUE));
    QWidget* w = Viewport(tree);
    const QPointF pt(rc.left + 3, (rc.top + rc.bottom) / 2);
    const QPointF global(w->mapToGlobal(pt.toPoint()));
    QMouseEvent press(QEvent::MouseButtonPress, pt, global, Qt::LeftButton, Qt::LeftButton, mods);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, pt, global, Qt::LeftButton, Qt::NoButton, mods);
    QApplication::sendEvent(w, &release);
}

inline void DoubleClickItem(CTreeCtrl& tree, HTREEITEM hItem)
{
    ClickItem(tree, hItem);
    CRect rc;
    ASSERT_TRUE(tree.GetItemRect(hItem, &rc, TRUE));
    QWidget* w = Viewport(tree);
    const QPointF pt(rc.left + 3, (rc.top + rc.bottom) / 2);
    const QPointF global(w->mapToGlobal(pt.toPoint()));
    QMouseEvent dbl(QEvent::MouseButtonDblClick, pt, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &dbl);
    QMouseEvent release(QEvent::MouseButtonRelease, pt, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// Runs the dialog modally: the steps once it shows, then it is closed unless
// the steps closed it.
template <class D>
void RunDialog(D& dlg, const std::function<void(D*)>& steps)
{
    SetDialogShownHook([&](CDialog* p) {
        if (p != &dlg) return;
        Pump();
        steps(&dlg);
        if (dlg.GetResult() == 0) dlg.EndDialog(IDCANCEL);
    });
    dlg.DoModal();
    SetDialogShownHook(nullptr);
}

// Clicks the dialog's button and delivers what it posted.
inline void PressButton(CDialog* p, int nId)
{
    static_cast<CButton*>(p->GetDlgItem(nId))->Click();
    Pump();
}

// A character typed into the dialog, as its message loop hands it over.
inline void TypeChar(CDialog* p, char ch)
{
    MSG msg{};
    msg.message = WM_CHAR;
    msg.wParam = static_cast<WPARAM>(ch);
    p->PreTranslateMessage(&msg);
    Pump();
}

class GroupFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureApp();
        m_saved = GetAppFolder();
        SetAppFolder(FromRealPath(m_dir.path()) + "\\");
        data_testing::ResetTables();
        net_testing::ResetSession();
        AddStock(kShanghaiA, "浦发银行");
        AddStock(kShenzhenA, "平安银行");
        AddStock(kUnlisted, "招商银行");
    }
    void TearDown() override
    {
        Pump();
        SetAppFolder(m_saved);
        data_testing::ResetTables();
        net_testing::ResetSession();
    }

    static void AddStock(int nFullCode, const char* pszName)
    {
        auto* g = new CGoods;
        g->m_cMarket = static_cast<signed char>(nFullCode / 1000000);
        g->m_nCode = nFullCode % 1000000;
        g->SetName(pszName, static_cast<int>(std::strlen(pszName)));
        g->SetTypeMask();
        if (GetDataTables().AddStock(g) < 0) delete g;
    }

    std::string SectorPath(const CString& cls, const CString& name) const
    {
        return m_dir.file(U8(cls) + "/" + U8(name) + ".BLK");
    }
    void Sector(const CString& cls, const CString& name, std::initializer_list<int> codes = {})
    {
        testsupport::WriteFileBytes(SectorPath(cls, name), Codes(codes));
    }
    void ClassFolder(const CString& cls) { ASSERT_TRUE(CreateDirectory(cls)); }
    bool SectorExists(const CString& cls, const CString& name) const { return FileExists(cls + "\\" + name + ".BLK"); }
    std::string SectorBytes(const CString& cls, const CString& name) const
    {
        return testsupport::ReadFileBytes(SectorPath(cls, name));
    }
    static CString DefaultClassSetting()
    {
        return GetProfileText("GroupSet", "DefaultClass", "(none)", "TVORK.ini");
    }
    static void SetDefaultClassSetting(const CString& cls)
    {
        WritePrivateProfileString("GroupSet", "DefaultClass", cls, "TVORK.ini");
    }

    testsupport::TempDir m_dir;
    testsupport::MessageBoxRecorder m_boxes;
    CString m_saved;
};

}  // namespace grouptest
