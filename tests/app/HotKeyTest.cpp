// The frame's hot keys typed as a user types them: the key events come
// through the window system's path (the one a keyboard takes, shortcut map
// included) to the frame's window, with no window of the program active, as
// on a desktop without a window manager right after the start.
#include <sys/stat.h>

#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include "ShellTestSupport.h"
#include "dialogs/GroupDefineDlg.h"
#include "formula_ui/FormulaPlatformDlg.h"
#include "platform/Menu.h"
#include "platform/Shell.h"

using namespace shelltest;

namespace {

class HotKeys : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        m_nLoginDialog = MakeFrameAfterLogin();
        ASSERT_NE(m_nLoginDialog, 0u);
    }
    // Takes the activation away from every window of the program: another
    // window is made active and then goes.
    static void Deactivate()
    {
        auto* pOther = new QWidget;
        pOther->setGeometry(10, 10, 50, 50);
        pOther->show();
        pOther->activateWindow();
        Pump([&] { return QGuiApplication::focusWindow() == pOther->windowHandle(); });
        delete pOther;
        PumpFor(20);
    }
    void Type(Qt::Key key)
    {
        QTest::keyClick(m_pFrame->GetSafeHwnd()->windowHandle(), key, Qt::AltModifier);
    }
    UINT m_nLoginDialog = 0;
};

TEST_F(HotKeys, TheFourKeysWorkWithNoWindowActive)
{
    Deactivate();
    ASSERT_EQ(QGuiApplication::focusWindow(), nullptr);
    ASSERT_EQ(QApplication::activeWindow(), nullptr);

    struct Case
    {
        Qt::Key key;
        const char* pszName;
        std::vector<UINT> dialogs;
        std::vector<CString> boxes;
    };
    const std::vector<Case> cases = {
        // Not connected: the connection starts, with its login dialog.
        {Qt::Key_F8, "Alt+F8", {m_nLoginDialog}, {}},
        // No menu of the bar has a hot key's letter: each key does one thing.
        {Qt::Key_F, "Alt+F", {CFormulaPlatformDlg::IDD}, {}},
        {Qt::Key_X, "Alt+X", {CGroupDefineDlg::IDD}, {}},
        {Qt::Key_Q, "Alt+Q", {}, {"真的要退出TavrinOrleskLevel-2吗?"}},
    };
    for (const Case& c : cases) {
        m_dialogs.clear();
        m_boxes.Clear();
        m_boxes.QueueAnswer(IDNO);
        Type(c.key);
        Pump([&] { return m_dialogs.size() + m_boxes.Texts().size() >= c.dialogs.size() + c.boxes.size(); });
        PumpFor(50);
        EXPECT_EQ(m_dialogs, c.dialogs) << c.pszName;
        EXPECT_EQ(m_boxes.Texts(), c.boxes) << c.pszName;
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << c.pszName << " opened a menu";
    }
    EXPECT_TRUE(m_pFrame->IsWindow()) << "No to the exit question keeps the program";
}

// With the frame active, too, Alt+F is the hot key and not the menu.
TEST_F(HotKeys, AltFIsTheHotKeyInTheActiveFrame)
{
    m_pFrame->SetForegroundWindow();
    ASSERT_TRUE(Pump([&] { return QApplication::activeWindow() == m_pFrame->GetSafeHwnd(); }));
    Type(Qt::Key_F);
    ASSERT_TRUE(Pump([&] { return !m_dialogs.empty(); }));
    EXPECT_EQ(m_dialogs, std::vector<UINT>{CFormulaPlatformDlg::IDD});
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

// Every menu of the bar opens by Alt and its underlined letter, which is
// neither another menu's nor one of the frame's hot keys (Alt+Q, Alt+X,
// Alt+J, Alt+F), so the keyboard alone reaches every menu.
TEST_F(HotKeys, EveryMenuOfTheBarOpensByItsLetter)
{
    m_pFrame->SetForegroundWindow();
    ASSERT_TRUE(Pump([&] { return QApplication::activeWindow() == m_pFrame->GetSafeHwnd(); }));
    auto* pBar = qobject_cast<QMenuBar*>(GetMenuBarWidget(m_pFrame.get()));
    ASSERT_NE(pBar, nullptr);
    QString letters;
    int nMenus = 0;
    for (QAction* a : pBar->actions()) {
        if (!a->menu()) continue;
        ++nMenus;
        const QString text = a->text();
        SCOPED_TRACE(text.toStdString());
        const qsizetype i = text.indexOf(u'&');
        ASSERT_TRUE(i >= 0 && i + 1 < text.size()) << "an underlined letter";
        const QChar letter = text.at(i + 1).toUpper();
        ASSERT_TRUE(letter >= u'A' && letter <= u'Z');
        EXPECT_FALSE(QStringLiteral("QXJF").contains(letter)) << "a hot key's letter";
        EXPECT_FALSE(letters.contains(letter)) << "another menu's letter";
        letters += letter;
        m_dialogs.clear();
        Type(static_cast<Qt::Key>(letter.unicode()));
        ASSERT_TRUE(Pump([&] { return QApplication::activePopupWidget() == a->menu(); }, 5000)) << "the menu opens";
        EXPECT_TRUE(m_dialogs.empty());
        QTest::keyClick(a->menu(), Qt::Key_Escape);
        Pump([&] { return QApplication::activePopupWidget() == nullptr; });
        QTest::keyClick(m_pFrame->GetSafeHwnd()->windowHandle(), Qt::Key_Escape);
        PumpFor(20);
    }
    EXPECT_GE(nMenus, 10);
}

// Alt+J starts the desktop's calculator, the first of the usual ones on
// PATH; a desktop without any says so in a box with the program's title.
TEST_F(HotKeys, AltJStartsTheDesktopsCalculatorOrSaysThereIsNone)
{
    static std::vector<std::string> s_started;
    s_started.clear();
    const ExecProgramHook previous = SetExecProgramHook([](const char* pszPath) -> intptr_t {
        s_started.emplace_back(pszPath);
        return 33;
    });
    const std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    testsupport::TempDir bin, empty;
    for (const char* pszName : {"xcalc", "mate-calc"}) {
        testsupport::WriteFileBytes(bin.file(pszName), "#!/bin/sh\n");
        ::chmod(bin.file(pszName).c_str(), 0755);
    }
    // Not a program: a calculator's name without the right to run it.
    testsupport::WriteFileBytes(bin.file("kcalc"), "#!/bin/sh\n");

    m_boxes.Clear();
    setenv("PATH", bin.path().c_str(), 1);
    Type(Qt::Key_J);
    Pump([&] { return !s_started.empty() || m_boxes.Count() > 0; }, 3000);
    EXPECT_EQ(s_started, std::vector<std::string>{bin.file("mate-calc")});
    EXPECT_EQ(m_boxes.Count(), 0u);

    s_started.clear();
    setenv("PATH", empty.path().c_str(), 1);
    Type(Qt::Key_J);
    Pump([&] { return m_boxes.Count() > 0; }, 3000);
    setenv("PATH", savedPath.c_str(), 1);
    SetExecProgramHook(previous);
    EXPECT_TRUE(s_started.empty());
    ASSERT_EQ(m_boxes.Count(), 1u);
    EXPECT_EQ(m_boxes.Boxes()[0].text, CString("没有找到计算器程序"));
    EXPECT_EQ(m_boxes.Boxes()[0].caption, CString("TavrinOrlesk"));
}

}  // namespace
