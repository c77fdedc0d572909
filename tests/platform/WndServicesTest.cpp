// Hot keys, the tray icon's notifications, the single-instance lock, the
// program version, opening documents and the real message box.
#include <QFile>
#include <QMenuBar>
#include <QMessageBox>
#include <QStyle>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <fcntl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <regex>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ForeignWindow.h"
#include "ShellOpenRecorder.h"
#include "TestSupport.h"
#include "WndTestSupport.h"
#include "platform/Accel.h"
#include "platform/Dialog.h"
#include "platform/GuiMessageBox.h"
#include "platform/HotKey.h"
#include "platform/LazyIcon.h"
#include "platform/Menu.h"
#include "platform/MessageBox.h"
#include "platform/PasteGuard.h"
#include "platform/Shell.h"
#include "platform/SingleInstance.h"
#include "platform/SystemPath.h"
#include "platform/TrayIcon.h"
#include "platform/Version.h"

using namespace wndtest;

namespace {

class CHotKeyWnd : public CWnd
{
public:
    std::vector<std::tuple<UINT, UINT, UINT>> hotkeys;
    std::vector<std::pair<WPARAM, LPARAM>> tray;
    std::vector<UINT> keys;

protected:
    void OnHotKey(UINT id, UINT mods, UINT vk) override { hotkeys.emplace_back(id, mods, vk); }
    void OnKeyDown(UINT nChar, UINT, UINT) override { keys.push_back(nChar); }
    LRESULT OnMessage(UINT m, WPARAM w, LPARAM l) override
    {
        if (m == WM_USER + 20) tray.emplace_back(w, l);
        return CWnd::OnMessage(m, w, l);
    }
};

class WndServicesTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureApp(); }
};

TEST_F(WndServicesTest, HotKeyPressedAnywhereReachesItsWindow)
{
    CHotKeyWnd main, other;
    ASSERT_TRUE(main.Create("main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 200, 100), nullptr));
    ASSERT_TRUE(other.Create("other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 200, 100), nullptr));
    QApplication::setActiveWindow(other.m_hWnd);
    other.SetFocus();
    ASSERT_TRUE(RunUntil([&] { return QApplication::activeWindow() == other.m_hWnd; }));

    ASSERT_TRUE(RegisterHotKey(&main, 7, MOD_CONTROL | MOD_ALT, 'Z'));
    // The same combination cannot be taken twice; ids are each window's own.
    EXPECT_FALSE(RegisterHotKey(&other, 8, MOD_CONTROL | MOD_ALT, 'Z'));
    EXPECT_TRUE(RegisterHotKey(&other, 7, MOD_SHIFT, VK_F9));
    EXPECT_FALSE(RegisterHotKey(&main, 9, 0, 0xFF));
    // Registering an id again moves it to the new combination.
    EXPECT_TRUE(RegisterHotKey(&other, 7, MOD_SHIFT, VK_F10));
    EXPECT_TRUE(RegisterHotKey(&main, 10, MOD_SHIFT, VK_F9));
    EXPECT_TRUE(UnregisterHotKey(&main, 10));
    EXPECT_TRUE(UnregisterHotKey(&other, 7));

    // Pressed in the other window, it still reaches the main one, and the
    // other window does not see the key.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier);
    QApplication::sendEvent(other.m_hWnd, &press);
    ASSERT_TRUE(RunUntil([&] { return !main.hotkeys.empty(); }));
    EXPECT_EQ(main.hotkeys[0], std::make_tuple(7u, MOD_CONTROL | MOD_ALT, UINT('Z')));
    EXPECT_TRUE(other.hotkeys.empty());
    EXPECT_TRUE(other.keys.empty());

    EXPECT_TRUE(TriggerHotKey(MOD_ALT | MOD_CONTROL, 'Z'));
    ASSERT_TRUE(RunUntil([&] { return main.hotkeys.size() == 2; }));

    EXPECT_TRUE(UnregisterHotKey(&main, 7));
    EXPECT_FALSE(UnregisterHotKey(&main, 7));
    EXPECT_FALSE(TriggerHotKey(MOD_ALT | MOD_CONTROL, 'Z'));
    // Free again for another window.
    EXPECT_TRUE(RegisterHotKey(&other, 8, MOD_CONTROL | MOD_ALT, 'Z'));
    // A window that goes takes its hot keys with it.
    other.DestroyWindow();
    RunFor(20);
    EXPECT_FALSE(TriggerHotKey(MOD_ALT | MOD_CONTROL, 'Z'));
    EXPECT_TRUE(RegisterHotKey(&main, 8, MOD_CONTROL | MOD_ALT, 'Z'));
    UnregisterHotKey(&main, 8);
}

// The application-wide filters (hot keys, the paste guard) see every object
// of the process, the browser engine's too, whose classes have no type
// information: a key or a paste sent there goes through them to the object.
TEST_F(WndServicesTest, KeysForAWindowWithoutTypeInformationPassTheFilters)
{
    CHotKeyWnd main;
    ASSERT_TRUE(main.Create("main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 200, 100), nullptr));
    ASSERT_TRUE(RegisterHotKey(&main, 7, MOD_CONTROL | MOD_ALT, 'Z'));
    InstallPasteGuard();
    int nKeys = 0;
    const std::unique_ptr<QObject, void (*)(QObject*)> pForeign(NewForeignWindow(&nKeys), DeleteForeignWindow);
    for (const auto& [nKey, mods] : {std::pair{Qt::Key_Down, Qt::NoModifier}, std::pair{Qt::Key_V, Qt::ControlModifier}}) {
        QKeyEvent press(QEvent::KeyPress, nKey, mods);
        QApplication::sendEvent(pForeign.get(), &press);
    }
    EXPECT_EQ(nKeys, 2);
    EXPECT_TRUE(main.hotkeys.empty());
    EXPECT_TRUE(UnregisterHotKey(&main, 7));
}

TEST_F(WndServicesTest, TrayNotificationsComeAsTheChosenMessage)
{
    CHotKeyWnd main;
    ASSERT_TRUE(main.Create("main", WS_POPUP, CRect(0, 0, 20, 20), nullptr));
    CTrayIcon tray;
    const BOOL shown = tray.Add(&main, WM_USER + 20, 1, "", "行情");
    EXPECT_EQ(shown, CTrayIcon::IsAvailable());
    EXPECT_EQ(tray.IsShown(), shown);
    tray.Notify(WM_LBUTTONDBLCLK);
    ASSERT_TRUE(RunUntil([&] { return !main.tray.empty(); }));
    EXPECT_EQ(main.tray[0], std::make_pair(WPARAM(1), LPARAM(WM_LBUTTONDBLCLK)));
    EXPECT_EQ(tray.Remove(), shown);
}

TEST_F(WndServicesTest, SingleInstanceLockIsRefusedWhileAnotherHoldsIt)
{
    testsupport::TempDir dir;
    SetSingleInstanceFolder(dir.path().c_str());
    const std::string lockFile = dir.file("ork20.lock");

    // Another process holds the lock.
    int ready[2], release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT, 0600);
        const char ok = (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) ? '1' : '0';
        (void)!::write(ready[1], &ok, 1);
        char c;
        (void)!::read(release[0], &c, 1);
        _exit(0);
    }
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, '1');
    EXPECT_FALSE(CreateSingleInstanceLock("ork20"));

    // It ends without letting go: the lock is free again.
    (void)!::write(release[1], "x", 1);
    int status = 0;
    waitpid(child, &status, 0);
    for (int fd : {ready[0], ready[1], release[0], release[1]}) ::close(fd);

    EXPECT_TRUE(CreateSingleInstanceLock("ork20"));
    EXPECT_TRUE(CreateSingleInstanceLock("ork20"));
    // Now this process holds it: another opener is refused.
    const int fd = ::open(lockFile.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0);
    ReleaseSingleInstanceLock("ork20");
    EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    ::close(fd);

    EXPECT_FALSE(CreateSingleInstanceLock(""));
    // Names that are no file names still get a file of their own.
    EXPECT_TRUE(CreateSingleInstanceLock("../a/b"));
    ReleaseSingleInstanceLock("../a/b");
    SetSingleInstanceFolder(nullptr);

    // By default the lock lies in the application folder: the folder is what
    // two copies would share, whatever their runtime folders.
    testsupport::TempDir app;
    const CString previousApp = GetAppFolder();
    SetAppFolder(CString(app.path().c_str()));
    EXPECT_TRUE(CreateSingleInstanceLock("ork20"));
    const int appFd = ::open(app.file("ork20.lock").c_str(), O_RDONLY);
    ASSERT_GE(appFd, 0);
    EXPECT_NE(::flock(appFd, LOCK_EX | LOCK_NB), 0);
    ReleaseSingleInstanceLock("ork20");
    ::close(appFd);
    SetAppFolder(previousApp);
}

TEST_F(WndServicesTest, ProgramVersionHasFourParts)
{
    const CString v = GetProgramVersion();
    EXPECT_TRUE(std::regex_match(std::string(v.GetString()), std::regex(R"(\d+\.\d+\.\d+\.\d+)"))) << v.GetString();
    WORD parts[4];
    GetProgramVersionParts(parts);
    CString again;
    again.Format("%u.%u.%u.%u", parts[0], parts[1], parts[2], parts[3]);
    EXPECT_EQ(again, v);
}

TEST_F(WndServicesTest, ShellOpensUrlsAndFilesNeverCommands)
{
    testsupport::TempDir dir;
    testsupport::WriteFileBytes(dir.file("readme.txt"), "x");
    testsupport::ShellOpenRecorder opener;

    EXPECT_GT(ShellExecute(nullptr, "open", "http://127.0.0.1/news?id=3", nullptr, nullptr, SW_SHOW), 32);
    EXPECT_GT(ShellExecute(nullptr, nullptr, "HTTPS://127.0.0.1/", nullptr, nullptr, SW_SHOW), 32);
    const CString file = CString(dir.path().c_str()) + "/readme.txt";
    EXPECT_GT(ShellExecute(nullptr, "open", file, nullptr, nullptr, SW_SHOW), 32);
    // Missing files, other verbs and empty names open nothing.
    EXPECT_EQ(ShellExecute(nullptr, "open", CString(dir.path().c_str()) + "/none.txt", nullptr, nullptr, SW_SHOW), 2);
    EXPECT_EQ(ShellExecute(nullptr, "print", file, nullptr, nullptr, SW_SHOW), 0);
    EXPECT_EQ(ShellExecute(nullptr, "open", "", nullptr, nullptr, SW_SHOW), 0);
    // A command line is a file name that does not exist.
    EXPECT_EQ(ShellExecute(nullptr, "open", "rm -rf /tmp/x; echo", nullptr, nullptr, SW_SHOW), 2);

    ASSERT_EQ(opener.Texts().size(), 3u);
    EXPECT_EQ(opener.Texts()[0], "http://127.0.0.1/news?id=3");
    EXPECT_EQ(opener.Texts()[2], "file://" + dir.path() + "/readme.txt");
}

TEST_F(WndServicesTest, GuiMessageBoxShowsTheTextAndGivesTheButtonPressed)
{
    MessageBoxHook old = SetMessageBoxHook(nullptr);
    InstallGuiMessageBox();
    QString shownText, shownTitle;
    int buttons = 0;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible()) continue;
            shownText = box->text();
            shownTitle = box->windowTitle();
            buttons = static_cast<int>(box->buttons().size());
            bool clicked = false;
            for (QAbstractButton* b : box->buttons())
                if (!clicked && b->text().startsWith(QStringLiteral("否"))) {
                    b->click();
                    clicked = true;
                }
            if (!clicked) box->done(0);
        }
    });
    EXPECT_EQ(MessageBox("是否退出系统?", "提示", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(shownText, QStringLiteral("是否退出系统?"));
    EXPECT_EQ(shownTitle, QStringLiteral("提示"));
    EXPECT_EQ(buttons, 2);

    // Escape on an OK/Cancel box is Cancel.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) box->reject();
    });
    EXPECT_EQ(MessageBox("x", "y", MB_OKCANCEL), IDCANCEL);
    SetMessageBoxHook(old);
}

// A box is as wide as its caption needs in a title bar's bold 12-point font
// beside the bar's icon and buttons, so the window manager shows the
// caption whole ("TavrinOrlesk" over "已经运行一个副本", not "Tavri…"); a
// box wider for its text stays so.
TEST_F(WndServicesTest, AGuiMessageBoxIsWideEnoughForItsCaption)
{
    MessageBoxHook old = SetMessageBoxHook(nullptr);
    InstallGuiMessageBox();
    struct Row
    {
        const char* pszText;
        const char* pszCaption;
    };
    const Row rows[] = {
        {"已经运行一个副本", "TavrinOrlesk"},
        {"OK", "TavrinOrlesk证券分析系统"},
        {"保存除权文件出错，操作失败！保存除权文件出错，操作失败！保存除权文件出错，操作失败！", "警告"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pszCaption);
        int nWidth = 0, nNeeded = 0, nTextWidth = 0;
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(w);
                if (!box || !box->isVisible()) continue;
                QFont title = box->font();
                title.setBold(true);
                title.setPointSizeF(12);
                const QFontMetrics fm(title);
                nNeeded = fm.horizontalAdvance(box->windowTitle()) + 3 * fm.height();
                nTextWidth = box->fontMetrics().horizontalAdvance(box->text());
                nWidth = box->width();
                box->done(0);
            }
        });
        MessageBox(row.pszText, row.pszCaption, MB_OK);
        ASSERT_GT(nWidth, 0) << "no box shown";
        EXPECT_GE(nWidth, nNeeded);
        EXPECT_LE(nWidth, QGuiApplication::primaryScreen()->availableGeometry().width());
        if (nTextWidth < 400) {
            EXPECT_GE(nWidth, nTextWidth);
        }
    }
    SetMessageBoxHook(old);
}

TEST_F(WndServicesTest, AWorkersQuestionIsAskedOnTheGuiThreadAndWaitsForTheAnswer)
{
    MessageBoxHook old = SetMessageBoxHook(nullptr);
    InstallGuiMessageBox();
    std::atomic<int> answer{0};
    std::atomic<bool> done{false};
    QThread* boxThread = nullptr;
    std::thread worker([&] {
        // The default button is "是": an unshown box would answer IDYES.
        answer = AfxMessageBox("覆盖结果板块原有的内容吗？", MB_YESNO | MB_ICONQUESTION);
        done = true;
    });
    QString shownText;
    bool shown = false;
    // The box runs its own loop inside the queued call: a timer answers it.
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible()) continue;
            shownText = box->text();
            boxThread = box->thread();
            for (QAbstractButton* b : box->buttons())
                if (b->text().startsWith(QStringLiteral("否"))) {
                    // The worker is still waiting while the box is up.
                    EXPECT_FALSE(done.load());
                    shown = true;
                    b->click();
                    return;
                }
        }
    });
    timer.start(10);
    EXPECT_TRUE(testsupport::PumpUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_TRUE(shown);
    EXPECT_EQ(shownText, QStringLiteral("覆盖结果板块原有的内容吗？"));
    EXPECT_EQ(boxThread, qApp->thread());
    EXPECT_EQ(answer.load(), IDNO);
    SetMessageBoxHook(old);
}

}  // namespace

namespace {

bool ImagePluginLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/imageformats/");
}

// A fresh process (the death test runs the test program again): the menu
// bar is made as the program makes it at start, under the program's style.
int MakeMenuBarAndTell()
{
    if (ImagePluginLoaded()) return 3;
    InstallApplicationStyle();
    QWidget window;
    auto* pBar = new QMenuBar(&window);
    pBar->addMenu(QStringLiteral("File"));
    window.resize(300, 200);
    window.show();
    QCoreApplication::processEvents();
    if (ImagePluginLoaded()) return 1;
    const QIcon arrow = QApplication::style()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
    const QList<QSize> sizes = arrow.availableSizes();
    const bool bArrows = sizes.contains(QSize(8, 5)) && sizes.contains(QSize(32, 20)) &&
                         !QApplication::style()->standardIcon(QStyle::SP_ToolBarVerticalExtensionButton).isNull();
    return bArrows && !ImagePluginLoaded() ? 0 : 2;
}

}  // namespace

// The menu bar's overflow arrows come without loading every image format
// plug-in (milliseconds at start before the frame shows).
TEST(ApplicationStyleTest, TheMenuBarLoadsNoImageFormatPlugin)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(MakeMenuBarAndTell()), ::testing::ExitedWithCode(0), "");
}

// A lazy icon makes its pictures once, when the first copy needs one, and
// then is the icon the maker built.
TEST(LazyIconTest, MadeOnceWhenFirstNeededAndThenTheBuiltIcon)
{
    wndtest::EnsureApp();
    int nMade = 0;
    QImage red(16, 16, QImage::Format_ARGB32_Premultiplied);
    red.fill(Qt::red);
    QImage blue(32, 32, QImage::Format_ARGB32_Premultiplied);
    blue.fill(Qt::blue);
    const QIcon lazy = MakeLazyIcon([&] {
        ++nMade;
        QIcon icon;
        icon.addPixmap(QPixmap::fromImage(red));
        icon.addPixmap(QPixmap::fromImage(blue));
        return icon;
    });
    const QIcon copy = lazy;  // NOLINT(performance-unnecessary-copy-initialization)
    EXPECT_FALSE(lazy.isNull());
    EXPECT_FALSE(copy.isNull());
    EXPECT_EQ(nMade, 0);

    EXPECT_EQ(copy.pixmap(32).toImage().pixel(5, 5), QColor(Qt::blue).rgb());
    EXPECT_EQ(nMade, 1);
    EXPECT_EQ(lazy.pixmap(16).toImage().pixel(5, 5), QColor(Qt::red).rgb());
    EXPECT_EQ(lazy.availableSizes(), (QList<QSize>{QSize(16, 16), QSize(32, 32)}));
    EXPECT_EQ(lazy.actualSize(QSize(64, 64)), QSize(32, 32));
    EXPECT_FALSE(lazy.pixmap(16, QIcon::Disabled).isNull());
    EXPECT_EQ(nMade, 1);
}

namespace {

// A window with an accelerator table and a hot key that opens a modal dialog,
// as the main frame has them.
class CAccelWnd : public CWnd
{
public:
    std::vector<UINT> commands;
    std::vector<UINT> keys;
    std::function<void()> onHotKey;

protected:
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        static const ACCEL table[] = {
            {FVIRTKEY, VK_F10, 1}, {FVIRTKEY | FALT, VK_F10, 2}, {FVIRTKEY | FCONTROL, '1', 3}};
        if (TranslateAccelerator(this, table, 3, pMsg)) return TRUE;
        return CWnd::PreTranslateMessage(pMsg);
    }
    BOOL OnCommand(UINT nID, UINT) override
    {
        commands.push_back(nID);
        return TRUE;
    }
    // The keys other than the modifiers themselves.
    void OnKeyDown(UINT nChar, UINT, UINT) override
    {
        if (nChar != VK_CONTROL && nChar != VK_MENU && nChar != VK_SHIFT) keys.push_back(nChar);
    }
    void OnHotKey(UINT, UINT, UINT) override
    {
        if (onHotKey) onHotKey();
    }
};

class CEmptyDlg : public CDialog
{
public:
    CEmptyDlg() : CDialog(414) {}

protected:
    BOOL CreateControls() override
    {
        SetDialogStyle(WS_CAPTION | WS_SYSMENU);
        SetDialogSize(80, 40);
        return TRUE;
    }
};

// Alt+X opens a modal dialog; the keys are let go while it is up, so their
// releases go to the window behind it, which takes no input then, and never
// arrive. After the dialog the keys typed are taken with the modifiers the
// keyboard has: F10 is F10 (not Alt+F10), Ctrl+1 is Ctrl+1 (not a "1"), each
// time, with no Alt pressed in between.
TEST_F(WndServicesTest, AModifierLetGoBehindAModalDialogIsNotHeldAfterIt)
{
    CAccelWnd main;
    ASSERT_TRUE(main.Create("main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 200, 100), nullptr));
    QApplication::setActiveWindow(main.m_hWnd);
    main.SetFocus();
    ASSERT_TRUE(RunUntil([&] { return QApplication::activeWindow() == main.m_hWnd; }));
    ASSERT_TRUE(RegisterHotKey(&main, 1, MOD_ALT, 'X'));
    QWindow* w = main.m_hWnd->windowHandle();
    ASSERT_NE(w, nullptr);
    int nDialogs = 0;
    main.onHotKey = [&] {
        CEmptyDlg dlg;
        SetDialogShownHook([&](CDialog* p) {
            ++nDialogs;
            // Let go behind the dialog: the releases reach no window.
            QTest::keyRelease(w, Qt::Key_X, Qt::AltModifier);
            QTest::keyRelease(w, Qt::Key_Alt, Qt::NoModifier);
            p->EndDialog(IDCANCEL);
        });
        dlg.DoModal();
        SetDialogShownHook(nullptr);
    };
    struct Case
    {
        const char* pszName;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        UINT nCommand;
    };
    const Case cases[] = {
        {"F10", Qt::Key_F10, Qt::NoModifier, 1},
        {"Ctrl+1", Qt::Key_1, Qt::ControlModifier, 3},
        {"Alt+F10", Qt::Key_F10, Qt::AltModifier, 2},
    };
    for (int round = 0; round < 4; ++round) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.pszName) + " round " + std::to_string(round));
            const int nBefore = nDialogs;
            QTest::keyPress(w, Qt::Key_Alt);
            QTest::keyPress(w, Qt::Key_X, Qt::AltModifier);
            ASSERT_TRUE(RunUntil([&] { return nDialogs > nBefore; }));
            RunFor(10);
            main.commands.clear();
            main.keys.clear();
            QTest::keyClick(w, c.key, c.mods);
            EXPECT_EQ(main.commands, std::vector<UINT>{c.nCommand});
            EXPECT_TRUE(main.keys.empty());
        }
    }
    EXPECT_GE(GetKeyState(VK_MENU), 0);
    UnregisterHotKey(&main, 1);
}

// Captionless popups are the program's helpers (tips, labels, data windows):
// windows the window manager leaves alone and that never take the keyboard;
// a tool window with a caption and a plain window keep their frames.
TEST_F(WndServicesTest, CaptionlessPopupsAreHelperWindows)
{
    CWnd owner;
    ASSERT_TRUE(owner.Create("owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 200, 100), nullptr));
    QApplication::setActiveWindow(owner.m_hWnd);
    owner.SetFocus();
    ASSERT_TRUE(RunUntil([&] { return QApplication::focusWidget() == owner.m_hWnd; }));
    struct Case
    {
        const char* pszName;
        DWORD dwExStyle, dwStyle;
        Qt::WindowType type;
        bool bHelper;
    };
    const Case cases[] = {
        {"tip", 0, WS_POPUP, Qt::ToolTip, true},
        {"topmost tip", WS_EX_TOPMOST, WS_POPUP, Qt::ToolTip, true},
        {"bordered popup", 0, WS_POPUP | WS_BORDER, Qt::ToolTip, true},
        {"tool bar", WS_EX_TOOLWINDOW, WS_POPUP | WS_CAPTION, Qt::Tool, false},
        {"window", 0, WS_OVERLAPPEDWINDOW, Qt::Window, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        CWnd wnd;
        ASSERT_TRUE(wnd.CreateEx(c.dwExStyle, "", c.dwStyle, CRect(10, 10, 60, 30), &owner));
        QWidget* w = wnd.GetSafeHwnd();
        EXPECT_EQ(w->windowType(), c.type);
        EXPECT_EQ(bool(w->windowFlags() & Qt::FramelessWindowHint), c.bHelper);
        EXPECT_EQ(w->focusPolicy() == Qt::NoFocus, c.bHelper);
        EXPECT_EQ(w->testAttribute(Qt::WA_ShowWithoutActivating), c.bHelper);
        EXPECT_EQ(w->parentWidget(), owner.GetSafeHwnd()) << "kept over its owner";
        if (c.bHelper) {
            // Shown and clicked, it leaves the focus where it was.
            wnd.ShowWindow(SW_SHOWNA);
            QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
            RunFor(10);
            EXPECT_EQ(QApplication::focusWidget(), owner.m_hWnd);
            EXPECT_FALSE(w->isActiveWindow());
        }
    }
}

}  // namespace
