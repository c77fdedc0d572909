// Windows: ids, texts, input routed to the handlers with the system's codes,
// timers and posted messages, drawing outside paint through the backing
// image.
#include <QImage>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <QWindow>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "WndTestSupport.h"
#include "platform/BackingImage.h"
#include "platform/Controls.h"
#include "platform/Dc.h"
#include "platform/Message.h"
#include "platform/MessageBox.h"

using namespace wndtest;

namespace {

struct Call
{
    UINT msg;
    UINT a;  // flags, key code or character
    UINT b;  // repeat count / wheel delta
    UINT c;  // key flags
    CPoint pt;
};

// Records what reaches its handlers.
class CProbeWnd : public CWnd
{
public:
    std::vector<Call> calls;
    std::vector<UINT> timers;
    std::vector<std::tuple<UINT, WPARAM, LPARAM>> messages;
    std::vector<std::pair<UINT, UINT>> commands;
    std::vector<std::pair<UINT, int>> notifies;
    std::vector<std::pair<UINT, UINT>> hotkeys;
    std::vector<CSize> sizes;
    int paints = 0;
    COLORREF paintColour = RGB(0, 0, 255);
    int focusIn = 0, focusOut = 0;
    // PreTranslateMessage swallows WM_CHAR of digits when set.
    bool eatDigits = false;
    std::vector<UINT> pretranslated;
    HCURSOR cursorOnMove = 0;

    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        pretranslated.push_back(pMsg->message);
        return eatDigits && pMsg->message == WM_CHAR && pMsg->wParam >= '0' && pMsg->wParam <= '9';
    }

    using CWnd::GetBackingImage;

protected:
    void OnPaint(CDC* pDC) override
    {
        ++paints;
        CRect rc;
        GetClientRect(&rc);
        pDC->FillSolidRect(&rc, paintColour);
    }
    void OnSize(UINT, int cx, int cy) override { sizes.emplace_back(cx, cy); }
    void OnLButtonDown(UINT f, CPoint p) override { calls.push_back({WM_LBUTTONDOWN, f, 0, 0, p}); }
    void OnLButtonUp(UINT f, CPoint p) override { calls.push_back({WM_LBUTTONUP, f, 0, 0, p}); }
    void OnLButtonDblClk(UINT f, CPoint p) override { calls.push_back({WM_LBUTTONDBLCLK, f, 0, 0, p}); }
    void OnRButtonDown(UINT f, CPoint p) override { calls.push_back({WM_RBUTTONDOWN, f, 0, 0, p}); }
    void OnRButtonUp(UINT f, CPoint p) override { calls.push_back({WM_RBUTTONUP, f, 0, 0, p}); }
    void OnMouseMove(UINT f, CPoint p) override
    {
        calls.push_back({WM_MOUSEMOVE, f, 0, 0, p});
        if (cursorOnMove) SetCursor(cursorOnMove);
    }
    BOOL OnMouseWheel(UINT f, short delta, CPoint p) override
    {
        calls.push_back({WM_MOUSEWHEEL, f, static_cast<UINT>(static_cast<int>(delta)), 0, p});
        return TRUE;
    }
    void OnKeyDown(UINT ch, UINT rep, UINT fl) override { calls.push_back({WM_KEYDOWN, ch, rep, fl, CPoint()}); }
    void OnKeyUp(UINT ch, UINT rep, UINT fl) override { calls.push_back({WM_KEYUP, ch, rep, fl, CPoint()}); }
    void OnChar(UINT ch, UINT rep, UINT fl) override { calls.push_back({WM_CHAR, ch, rep, fl, CPoint()}); }
    void OnTimer(UINT id) override { timers.push_back(id); }
    void OnSetFocus(CWnd*) override { ++focusIn; }
    void OnKillFocus(CWnd*) override { ++focusOut; }
    BOOL OnCommand(UINT id, UINT code) override
    {
        commands.emplace_back(id, code);
        return TRUE;
    }
    BOOL OnNotify(UINT id, NMHDR* hdr, LRESULT*) override
    {
        notifies.emplace_back(id, hdr->code);
        return TRUE;
    }
    void OnHotKey(UINT id, UINT mods, UINT vk) override { hotkeys.emplace_back(id, MAKELPARAM(mods, vk)); }
    LRESULT OnMessage(UINT m, WPARAM w, LPARAM l) override
    {
        if (m >= WM_USER) {
            messages.emplace_back(m, w, l);
            return 7;
        }
        return CWnd::OnMessage(m, w, l);
    }
};

class WndTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureApp(); }

    // A shown top-level window with a child probe window at (10, 10)
    // 200 x 100.
    void MakeWindows()
    {
        ASSERT_TRUE(top.Create("top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(50, 50, 450, 350), nullptr));
        ASSERT_TRUE(probe.Create(nullptr, WS_CHILD | WS_VISIBLE, CRect(10, 10, 210, 110), &top, 100));
        top.m_hWnd->activateWindow();
        RunUntil([&] { return probe.m_hWnd->isVisible(); });
    }

    CProbeWnd top;
    CProbeWnd probe;
};

COLORREF PixelOf(const QImage& image, int x, int y)
{
    const QRgb c = image.pixel(x, y);
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

TEST_F(WndTest, ControlIdsAndGetDlgItem)
{
    MakeWindows();
    CStatic label;
    CButton button;
    CEdit nested;
    ASSERT_TRUE(label.Create("x", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 20), &top, 1001));
    ASSERT_TRUE(button.Create("ok", WS_CHILD | WS_VISIBLE, CRect(0, 30, 50, 50), &top, IDOK));
    // A control inside the child window is found from the top as well.
    ASSERT_TRUE(nested.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 20), &probe, 1031));

    EXPECT_EQ(top.GetDlgItem(1001), &label);
    EXPECT_EQ(top.GetDlgItem(IDOK), &button);
    EXPECT_EQ(top.GetDlgItem(100), &probe);
    EXPECT_EQ(top.GetDlgItem(1031), &nested);
    EXPECT_EQ(top.GetDlgItem(4242), nullptr);
    EXPECT_EQ(label.GetDlgCtrlID(), 1001);
    EXPECT_EQ(nested.GetParent(), &probe);
    EXPECT_EQ(probe.GetParent(), &top);
    EXPECT_EQ(nested.GetTopLevelParent(), &top);
    EXPECT_TRUE(top.IsChild(&nested));

    EXPECT_EQ(label.SetDlgCtrlID(1002), 1001);
    EXPECT_EQ(top.GetDlgItem(1001), nullptr);
    EXPECT_EQ(top.GetDlgItem(1002), &label);

    // A control object that goes takes its widget with it.
    {
        CStatic temp;
        ASSERT_TRUE(temp.Create("t", WS_CHILD, CRect(0, 0, 5, 5), &top, 1003));
        EXPECT_EQ(top.GetDlgItem(1003), &temp);
    }
    EXPECT_EQ(top.GetDlgItem(1003), nullptr);
}

TEST_F(WndTest, TextsCrossAsGbk)
{
    MakeWindows();
    CStatic label;
    CEdit edit, multi;
    CButton button;
    ASSERT_TRUE(label.Create("", WS_CHILD | WS_VISIBLE, CRect(0, 0, 80, 20), &top, 1));
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(0, 20, 80, 40), &top, 2));
    ASSERT_TRUE(multi.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE, CRect(0, 40, 80, 90), &top, 3));
    ASSERT_TRUE(button.Create("确定", WS_CHILD | WS_VISIBLE, CRect(0, 90, 80, 110), &top, 4));

    const CString text = "上证指数 600000";
    for (CWnd* w : std::vector<CWnd*>{&label, &edit, &top, &probe}) {
        w->SetWindowText(text);
        EXPECT_EQ(w->GetWindowText(), text);
        EXPECT_EQ(w->GetWindowTextLength(), text.GetLength());
    }
    // The widget shows the characters, not the bytes.
    EXPECT_EQ(static_cast<QLabel*>(label.m_hWnd)->text(), QStringLiteral("上证指数 600000"));
    EXPECT_EQ(top.m_hWnd->windowTitle(), QStringLiteral("上证指数 600000"));
    EXPECT_EQ(button.GetWindowText(), CString("确定"));

    // Multi-line edits keep the system's line breaks.
    multi.SetWindowText("第一行\r\n第二行");
    EXPECT_EQ(multi.GetWindowText(), CString("第一行\r\n第二行"));
    EXPECT_EQ(multi.GetLineCount(), 2);

    top.SetDlgItemText(2, "-123");
    BOOL ok = FALSE;
    EXPECT_EQ(static_cast<int>(top.GetDlgItemInt(2, &ok, TRUE)), -123);
    EXPECT_TRUE(ok);
    top.SetDlgItemText(2, "12x");
    EXPECT_EQ(top.GetDlgItemInt(2, &ok), 0u);
    EXPECT_FALSE(ok);
    top.SetDlgItemInt(2, 4000000000u, FALSE);
    EXPECT_EQ(top.GetDlgItemInt(2, &ok, FALSE), 4000000000u);
    EXPECT_TRUE(ok);
}

TEST_F(WndTest, MouseEventsReachHandlersWithFlagsAndClientPoints)
{
    MakeWindows();
    QWidget* w = probe.m_hWnd;
    Mouse(w, QEvent::MouseButtonPress, QPoint(5, 7), Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    Mouse(w, QEvent::MouseMove, QPoint(6, 8), Qt::NoButton, Qt::LeftButton, Qt::ControlModifier);
    Mouse(w, QEvent::MouseButtonRelease, QPoint(6, 8), Qt::LeftButton, Qt::NoButton);
    Mouse(w, QEvent::MouseButtonDblClick, QPoint(6, 8), Qt::LeftButton, Qt::LeftButton);
    Mouse(w, QEvent::MouseButtonPress, QPoint(30, 40), Qt::RightButton, Qt::RightButton);
    Mouse(w, QEvent::MouseButtonRelease, QPoint(30, 40), Qt::RightButton, Qt::NoButton);

    ASSERT_EQ(probe.calls.size(), 6u);
    struct Want
    {
        UINT msg, flags;
        int x, y;
    };
    const Want want[] = {
        {WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, 5, 7}, {WM_MOUSEMOVE, MK_LBUTTON | MK_CONTROL, 6, 8},
        {WM_LBUTTONUP, 0, 6, 8},                       {WM_LBUTTONDBLCLK, MK_LBUTTON, 6, 8},
        {WM_RBUTTONDOWN, MK_RBUTTON, 30, 40},          {WM_RBUTTONUP, 0, 30, 40},
    };
    for (size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(probe.calls[i].msg, want[i].msg);
        EXPECT_EQ(probe.calls[i].a, want[i].flags);
        EXPECT_EQ(probe.calls[i].pt, CPoint(want[i].x, want[i].y));
    }
    // The child's events are not handed on to its parent's handlers.
    EXPECT_TRUE(top.calls.empty());
    // Everything went through PreTranslateMessage of the window and its parent.
    EXPECT_EQ(probe.pretranslated.size(), 6u);
    EXPECT_EQ(top.pretranslated.size(), 6u);
}

// Two quick clicks make a double-click only on one window, as the system
// makes it: the second of two quick clicks on two windows (a window the
// first click showed over the point) is a press and a release there.
TEST_F(WndTest, ADoubleClickIsTwoQuickClicksOnOneWindow)
{
    CProbeWnd first, second;
    ASSERT_TRUE(first.Create("first", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(50, 50, 250, 250), nullptr));
    ASSERT_TRUE(second.Create("second", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(300, 50, 500, 250), nullptr));
    RunUntil([&] { return first.m_hWnd->isVisible() && second.m_hWnd->isVisible(); });
    // Press and release through the window system, the clicks 1 ms apart.
    const auto Click = [](CWnd& wnd) {
        QWindow* w = wnd.m_hWnd->windowHandle();
        const QPoint pt(20, 20);
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QTest::lastMouseTimestamp += 1;
            const Qt::MouseButtons state = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
            QTestPrivate::qtestMouseButtons = state;
            qt_handleMouseEvent(w, pt, w->mapToGlobal(pt), state, Qt::LeftButton, type, Qt::NoModifier,
                                QTest::lastMouseTimestamp);
            QApplication::processEvents();
        }
    };
    const auto Buttons = [](const CProbeWnd& wnd) {
        std::vector<UINT> out;
        for (const Call& c : wnd.calls)
            if (c.msg == WM_LBUTTONDOWN || c.msg == WM_LBUTTONUP || c.msg == WM_LBUTTONDBLCLK) out.push_back(c.msg);
        return out;
    };
    Click(first);
    Click(second);
    EXPECT_EQ(Buttons(first), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
    EXPECT_EQ(Buttons(second), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP})) << "no double-click of its own";
    second.calls.clear();
    QTest::lastMouseTimestamp += QTest::mouseDoubleClickInterval;
    Click(second);
    Click(second);
    // The second press of one window is its double-click, as the system
    // sends it: no press before it.
    EXPECT_EQ(Buttons(second), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}));
    QTest::lastMouseTimestamp += QTest::mouseDoubleClickInterval;
}

TEST_F(WndTest, WheelGivesDeltaAndScreenPoint)
{
    MakeWindows();
    Wheel(probe.m_hWnd, QPoint(20, 30), -240, Qt::ControlModifier);
    ASSERT_EQ(probe.calls.size(), 1u);
    const Call& c = probe.calls[0];
    EXPECT_EQ(c.msg, WM_MOUSEWHEEL);
    EXPECT_EQ(static_cast<int>(c.b), -240);
    EXPECT_EQ(c.a, MK_CONTROL);
    CPoint screen(20, 30);
    probe.ClientToScreen(&screen);
    EXPECT_EQ(c.pt, screen);
}

TEST_F(WndTest, KeysArriveAsVirtualKeysAndGbkCharacters)
{
    MakeWindows();
    struct Row
    {
        int key;
        Qt::KeyboardModifiers mods;
        QString text;
        UINT vk;
        bool extended;
        std::vector<UINT> chars;
    };
    const std::vector<Row> rows = {
        {Qt::Key_A, Qt::NoModifier, QStringLiteral("a"), 'A', false, {'a'}},
        {Qt::Key_A, Qt::ShiftModifier, QStringLiteral("A"), 'A', false, {'A'}},
        {Qt::Key_5, Qt::NoModifier, QStringLiteral("5"), '5', false, {'5'}},
        {Qt::Key_5, Qt::KeypadModifier, QStringLiteral("5"), VK_NUMPAD5, false, {'5'}},
        {Qt::Key_Left, Qt::NoModifier, QString(), VK_LEFT, true, {}},
        {Qt::Key_PageDown, Qt::NoModifier, QString(), VK_NEXT, true, {}},
        {Qt::Key_F5, Qt::NoModifier, QString(), VK_F5, false, {}},
        {Qt::Key_Return, Qt::NoModifier, QString(), VK_RETURN, false, {'\r'}},
        {Qt::Key_Escape, Qt::NoModifier, QString(), VK_ESCAPE, false, {0x1B}},
        {Qt::Key_Tab, Qt::NoModifier, QString(), VK_TAB, false, {'\t'}},
        {Qt::Key_Delete, Qt::NoModifier, QString(), VK_DELETE, true, {}},
        {Qt::Key_C, Qt::ControlModifier, QString(), 'C', false, {3}},
        {Qt::Key_Period, Qt::NoModifier, QStringLiteral("."), VK_OEM_PERIOD, false, {'.'}},
        // A Chinese character from the input method: its two GBK bytes.
        {Qt::Key_unknown, Qt::NoModifier, QStringLiteral("中"), 0, false, {0xD6, 0xD0}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.key);
        probe.calls.clear();
        Key(probe.m_hWnd, QEvent::KeyPress, r.key, r.mods, r.text);
        size_t i = 0;
        if (r.vk) {
            ASSERT_GE(probe.calls.size(), 1u);
            EXPECT_EQ(probe.calls[0].msg, WM_KEYDOWN);
            EXPECT_EQ(probe.calls[0].a, r.vk);
            EXPECT_EQ(probe.calls[0].b, 1u);
            EXPECT_EQ((probe.calls[0].c & KF_EXTENDED) != 0, r.extended);
            i = 1;
        }
        ASSERT_EQ(probe.calls.size(), i + r.chars.size());
        for (size_t n = 0; n < r.chars.size(); ++n) {
            EXPECT_EQ(probe.calls[i + n].msg, WM_CHAR);
            EXPECT_EQ(probe.calls[i + n].a, r.chars[n]);
        }
    }
    probe.calls.clear();
    Key(probe.m_hWnd, QEvent::KeyRelease, Qt::Key_Up);
    ASSERT_EQ(probe.calls.size(), 1u);
    EXPECT_EQ(probe.calls[0].msg, WM_KEYUP);
    EXPECT_EQ(probe.calls[0].a, VK_UP);
    EXPECT_TRUE(probe.calls[0].c & KF_UP);
}

TEST_F(WndTest, InputMethodTextArrivesAsGbkCharacters)
{
    MakeWindows();
    EXPECT_TRUE(probe.m_hWnd->testAttribute(Qt::WA_InputMethodEnabled)) << "Chinese is typed through the input method";
    // Composing shows nothing yet; the committed word comes byte by byte.
    QInputMethodEvent composing(QStringLiteral("chengjiao"), {});
    QCoreApplication::sendEvent(probe.m_hWnd, &composing);
    EXPECT_TRUE(probe.calls.empty());
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("成交"));
    QCoreApplication::sendEvent(probe.m_hWnd, &commit);
    const std::vector<UINT> expected = {0xB3, 0xC9, 0xBD, 0xBB};
    ASSERT_EQ(probe.calls.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(probe.calls[i].msg, WM_CHAR);
        EXPECT_EQ(probe.calls[i].a, expected[i]);
    }
    // A parent's PreTranslateMessage sees them first, as it does typed keys.
    EXPECT_EQ(std::count(top.pretranslated.begin(), top.pretranslated.end(), WM_CHAR), 4);
}

TEST_F(WndTest, LongInputMethodTextArrivesIntact)
{
    // A phrase longer than a short string's inline buffer: its bytes live on
    // the heap, so every one of them must still be there when it is sent.
    MakeWindows();
    const std::u16string words[] = {u"上海证券交易所综合指数", u"深圳成份指数abc123中小板"};
    const char* gbk[] = {"上海证券交易所综合指数", "深圳成份指数abc123中小板"};
    for (size_t w = 0; w < std::size(words); ++w) {
        probe.calls.clear();
        QInputMethodEvent commit;
        commit.setCommitString(QString::fromStdU16String(words[w]));
        QCoreApplication::sendEvent(probe.m_hWnd, &commit);
        std::string got;
        for (const Call& c : probe.calls) {
            EXPECT_EQ(c.msg, WM_CHAR);
            got += static_cast<char>(c.a);
        }
        EXPECT_EQ(got, std::string(gbk[w])) << w;
    }
}

TEST_F(WndTest, KeyCodeMappingGoesBothWays)
{
    for (int key : {int(Qt::Key_0), int(Qt::Key_Z), int(Qt::Key_F1), int(Qt::Key_F12), int(Qt::Key_Home),
                    int(Qt::Key_Insert), int(Qt::Key_Escape), int(Qt::Key_Space), int(Qt::Key_Backspace)}) {
        const UINT vk = VirtualKeyFromQtKey(key);
        ASSERT_NE(vk, 0u) << key;
        EXPECT_EQ(QtKeyFromVirtualKey(vk), key);
    }
    EXPECT_EQ(VirtualKeyFromQtKey(Qt::Key_Plus, true), VK_ADD);
    EXPECT_EQ(VirtualKeyFromQtKey(Qt::Key_unknown), 0u);
    EXPECT_EQ(QtKeyFromVirtualKey(0xFF), 0);
}

TEST_F(WndTest, PreTranslateMessageOfAParentSwallowsKeys)
{
    MakeWindows();
    top.eatDigits = true;
    Key(probe.m_hWnd, QEvent::KeyPress, Qt::Key_7, Qt::NoModifier, QStringLiteral("7"));
    // The character was taken; the key itself still reached the window.
    ASSERT_EQ(probe.calls.size(), 1u);
    EXPECT_EQ(probe.calls[0].msg, WM_KEYDOWN);
    EXPECT_EQ(probe.calls[0].a, '7');
    probe.calls.clear();
    Key(probe.m_hWnd, QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
    ASSERT_EQ(probe.calls.size(), 2u);
    EXPECT_EQ(probe.calls[1].a, 'b');

    // In an edit control the digit never arrives.
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(0, 200, 100, 220), &top, 5));
    edit.m_hWnd->setFocus();
    Key(edit.m_hWnd, QEvent::KeyPress, Qt::Key_7, Qt::NoModifier, QStringLiteral("7"));
    Key(edit.m_hWnd, QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    EXPECT_EQ(edit.GetWindowText(), CString("x"));
}

TEST_F(WndTest, TimersAndPostedMessagesReachTheWindow)
{
    MakeWindows();
    EXPECT_EQ(probe.SetTimer(3, 10), 3u);
    ASSERT_TRUE(RunUntil([&] { return probe.timers.size() >= 2; }));
    EXPECT_EQ(probe.timers[0], 3u);
    EXPECT_TRUE(probe.KillTimer(3));
    EXPECT_FALSE(probe.KillTimer(3));

    probe.PostMessage(WM_USER + 5, 11, 22);
    probe.PostMessage(WM_COMMAND, MAKEWPARAM(32818, 0), 0);
    EXPECT_TRUE(probe.messages.empty());
    ASSERT_TRUE(RunUntil([&] { return !probe.messages.empty() && !probe.commands.empty(); }));
    EXPECT_EQ(probe.messages[0], std::make_tuple(WM_USER + 5, WPARAM(11), LPARAM(22)));
    EXPECT_EQ(probe.commands[0], std::make_pair(32818u, 0u));
    // Sent messages run at once and give the handler's result.
    EXPECT_EQ(probe.SendMessage(WM_USER + 6), 7);
    // Mouse messages sent by the program go to the same handlers.
    probe.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(-3, 9));
    ASSERT_FALSE(probe.calls.empty());
    EXPECT_EQ(probe.calls.back().pt, CPoint(-3, 9));

    // A message still queued when the window goes is dropped.
    auto* gone = new CProbeWnd;
    ASSERT_TRUE(gone->Create(nullptr, WS_CHILD, CRect(0, 0, 5, 5), &top, 9));
    gone->PostMessage(WM_USER + 1);
    delete gone;
    RunFor(30);
}

// Workers post to a window at once: every message arrives once with its own
// parameters, and each worker's in the order it posted them.
TEST_F(WndTest, MessagesPostedFromManyThreadsArriveOnceInTheirOrder)
{
    MakeWindows();
    constexpr int kThreads = 4;
    constexpr int kEach = 300;
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) probe.PostMessage(WM_USER + 20, WPARAM(t), LPARAM(i));
        });
    // The window handles them while the workers still post (a join first
    // would order every post before the handling).
    const bool bAll = RunUntil([&] { return probe.messages.size() >= size_t(kThreads * kEach); });
    for (std::thread& w : workers) w.join();
    ASSERT_TRUE(bAll);
    RunFor(30);
    ASSERT_EQ(probe.messages.size(), size_t(kThreads * kEach));
    std::vector<LPARAM> next(kThreads, 0);
    for (const auto& [message, wParam, lParam] : probe.messages) {
        EXPECT_EQ(message, UINT(WM_USER + 20));
        ASSERT_LT(wParam, WPARAM(kThreads));
        EXPECT_EQ(lParam, next[wParam]++) << "worker " << wParam;
    }
}

// A window that goes while messages its workers posted still wait for the UI
// thread to take them: they go with it, and a later message to another window
// still arrives.
TEST_F(WndTest, WorkersMessagesToAWindowThatGoesAreDroppedWithIt)
{
    MakeWindows();
    auto* gone = new CProbeWnd;
    ASSERT_TRUE(gone->Create(nullptr, WS_CHILD, CRect(0, 0, 5, 5), &top, 9));
    std::thread worker([&] {
        for (int i = 0; i < 50; ++i) gone->PostMessage(WM_USER + 21, 0, i);
        probe.PostMessage(WM_USER + 22, 1, 2);
    });
    worker.join();
    delete gone;
    ASSERT_TRUE(RunUntil([&] { return !probe.messages.empty(); }));
    RunFor(30);
    ASSERT_EQ(probe.messages.size(), 1u);
    EXPECT_EQ(probe.messages[0], std::make_tuple(UINT(WM_USER + 22), WPARAM(1), LPARAM(2)));
}

namespace {

// Run in a fresh process (the death test runs the test program again), so the
// first call comes from a worker. Each worker hands calls to the UI thread and
// reads, once each returns, what its call wrote there.
int HandCallsToTheUiThread()
{
    EnsureApp();
    const QThread* pUi = QThread::currentThread();
    constexpr int kThreads = 3;
    constexpr int kEach = 40;
    std::vector<std::pair<int, int>> ran;  // touched on the UI thread only
    std::atomic<int> nWrong{0}, nDone{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                size_t nSeen = 0;
                RunOnUiThreadAndWait([&] {
                    if (QThread::currentThread() != pUi) ++nWrong;
                    ran.emplace_back(t, i);
                    nSeen = ran.size();
                });
                if (nSeen == 0) ++nWrong;
            }
            ++nDone;
        });
    const bool bAll = RunUntil([&] { return nDone == kThreads; }, 60000);
    for (std::thread& w : workers) w.join();
    if (!bAll) return 1;
    if (nWrong != 0) return 2;
    if (ran.size() != size_t(kThreads * kEach)) return 3;
    std::vector<int> next(kThreads, 0);
    for (const auto& [t, i] : ran)
        if (i != next[t]++) return 4;
    return 0;
}

}  // namespace

// A worker's call runs on the UI thread while the worker waits, and the worker
// then sees what it did; under the thread build any unordered hand-over fails
// the process.
TEST(UiThreadCallTest, AWorkersCallRunsOnTheUiThreadWhileTheWorkerWaits)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(HandCallsToTheUiThread()), ::testing::ExitedWithCode(0), "");
}

TEST_F(WndTest, DrawingOutsidePaintShowsWithoutOnPaint)
{
    MakeWindows();
    ASSERT_TRUE(RunUntil([&] { return probe.paints > 0; }));
    RunFor(30);
    const int paintsBefore = probe.paints;

    // Count the paint events the widget gets from now on.
    struct PaintSpy : QObject
    {
        QRegion region;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint) region += static_cast<QPaintEvent*>(e)->region();
            return false;
        }
    } spy;
    probe.m_hWnd->installEventFilter(&spy);

    CDC* dc = probe.GetDC();
    ASSERT_NE(dc, nullptr);
    dc->FillSolidRect(CRect(20, 20, 40, 30), RGB(255, 0, 0));
    EXPECT_EQ(probe.ReleaseDC(dc), 1);
    const QImage& image = probe.GetBackingImage()->GetImage();
    EXPECT_EQ(PixelOf(image, 25, 25), RGB(255, 0, 0));
    EXPECT_EQ(PixelOf(image, 5, 5), RGB(0, 0, 255));

    // The touched area is repainted from the image, and nothing else.
    ASSERT_TRUE(RunUntil([&] { return spy.region.contains(QRect(20, 20, 20, 10)); }));
    EXPECT_EQ(probe.paints, paintsBefore);
    const QImage shown = probe.m_hWnd->grab().toImage();
    EXPECT_EQ(PixelOf(shown, 25, 25), RGB(255, 0, 0));

    // Invalidating a part runs OnPaint clipped to that part.
    probe.paintColour = RGB(0, 255, 0);
    CRect part(30, 20, 60, 30);
    probe.InvalidateRect(&part, FALSE);
    probe.UpdateWindow();
    EXPECT_EQ(probe.paints, paintsBefore + 1);
    EXPECT_EQ(PixelOf(image, 25, 25), RGB(255, 0, 0));
    EXPECT_EQ(PixelOf(image, 35, 25), RGB(0, 255, 0));
    EXPECT_EQ(PixelOf(image, 100, 50), RGB(0, 0, 255));
    probe.m_hWnd->removeEventFilter(&spy);
}

// A window that draws nothing of its own (its children cover it) is filled
// with its erase colour without an image of its size; drawing into it through
// GetDC gives it one, and its paints show that drawing from then on.
TEST_F(WndTest, AWindowThatPaintsNothingHasNoImageUntilDrawnInto)
{
    struct CCoveredWnd : public CWnd
    {
        void PaintNothing() { SetPaintsNothing(); }
        void EraseWith(COLORREF cr) { SetEraseColor(cr); }
    };
    for (const COLORREF crErase : {CLR_INVALID, RGB(0, 0, 255)}) {
        CCoveredWnd wnd;
        ASSERT_TRUE(wnd.Create(nullptr, WS_POPUP, CRect(0, 0, 60, 40), nullptr));
        wnd.PaintNothing();
        if (crErase != CLR_INVALID) wnd.EraseWith(crErase);
        wnd.ShowWindow(SW_SHOW);
        const QImage shown = wnd.m_hWnd->grab().toImage();
        EXPECT_EQ(PixelOf(shown, 30, 20), crErase == CLR_INVALID ? RGB(0, 0, 0) : crErase);
        EXPECT_FALSE(wnd.HasBackingPixels()) << "painted without an image";

        CDC* dc = wnd.GetDC();
        ASSERT_NE(dc, nullptr);
        dc->FillSolidRect(CRect(0, 0, 20, 20), RGB(255, 0, 0));
        wnd.ReleaseDC(dc);
        EXPECT_TRUE(wnd.HasBackingPixels());
        const QImage drawn = wnd.m_hWnd->grab().toImage();
        EXPECT_EQ(PixelOf(drawn, 10, 10), RGB(255, 0, 0)) << "the drawing shows";
    }
}

TEST_F(WndTest, GetDCWorksBeforeTheWindowIsShown)
{
    CProbeWnd hidden;
    ASSERT_TRUE(hidden.Create(nullptr, WS_POPUP, CRect(0, 0, 30, 20), nullptr));
    CDC* dc = hidden.GetDC();
    ASSERT_NE(dc, nullptr);
    dc->FillSolidRect(CRect(0, 0, 30, 20), RGB(1, 2, 3));
    hidden.ReleaseDC(dc);
    EXPECT_EQ(hidden.GetBackingImage()->GetSize(), CSize(30, 20));
    EXPECT_EQ(PixelOf(hidden.GetBackingImage()->GetImage(), 29, 19), RGB(1, 2, 3));
    EXPECT_EQ(hidden.ReleaseDC(dc), 0);
}

TEST_F(WndTest, ResizeReportsOnSizeAndKeepsTheImageInStep)
{
    MakeWindows();
    ASSERT_TRUE(RunUntil([&] { return !probe.sizes.empty(); }));
    EXPECT_EQ(probe.sizes.back(), CSize(200, 100));
    probe.MoveWindow(0, 0, 320, 150);
    ASSERT_TRUE(RunUntil([&] { return probe.sizes.back() == CSize(320, 150); }));
    CRect rc;
    probe.GetClientRect(&rc);
    EXPECT_EQ(rc, CRect(0, 0, 320, 150));
    EXPECT_EQ(probe.GetBackingImage()->GetSize(), CSize(320, 150));
    CRect wr;
    probe.GetWindowRect(&wr);
    top.ScreenToClient(&wr);
    EXPECT_EQ(wr, CRect(0, 0, 320, 150));
}

TEST_F(WndTest, ShowEnableAndCapture)
{
    MakeWindows();
    EXPECT_TRUE(probe.IsWindowVisible());
    EXPECT_TRUE(probe.ShowWindow(SW_HIDE));
    EXPECT_FALSE(probe.IsWindowVisible());
    EXPECT_FALSE(probe.ShowWindow(SW_SHOW));
    EXPECT_TRUE(probe.IsWindowVisible());
    EXPECT_FALSE(probe.EnableWindow(FALSE));
    EXPECT_FALSE(probe.IsWindowEnabled());
    EXPECT_TRUE(probe.EnableWindow(TRUE));

    probe.SetCapture();
    EXPECT_EQ(CWnd::GetCapture(), &probe);
    EXPECT_TRUE(CWnd::ReleaseCapture());
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    EXPECT_FALSE(CWnd::ReleaseCapture());
}

TEST_F(WndTest, FocusHandlersFollowTheFocus)
{
    MakeWindows();
    CProbeWnd other;
    ASSERT_TRUE(other.Create(nullptr, WS_CHILD | WS_VISIBLE, CRect(220, 10, 300, 60), &top, 101));
    QApplication::setActiveWindow(top.m_hWnd);
    probe.SetFocus();
    ASSERT_TRUE(RunUntil([&] { return CWnd::GetFocus() == &probe; }));
    EXPECT_GE(probe.focusIn, 1);
    EXPECT_EQ(other.SetFocus(), &probe);
    ASSERT_TRUE(RunUntil([&] { return CWnd::GetFocus() == &other; }));
    EXPECT_GE(probe.focusOut, 1);
    EXPECT_GE(other.focusIn, 1);
}

TEST_F(WndTest, CursorSetInAMoveHandlerLastsUntilTheNextMove)
{
    MakeWindows();
    probe.cursorOnMove = IDC_SIZEWE;
    Mouse(probe.m_hWnd, QEvent::MouseMove, QPoint(3, 3), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(probe.m_hWnd->cursor().shape(), Qt::SizeHorCursor);
    EXPECT_EQ(GetCursor(), IDC_SIZEWE);
    // A move whose handler sets nothing brings the window's own cursor back.
    probe.cursorOnMove = 0;
    Mouse(probe.m_hWnd, QEvent::MouseMove, QPoint(4, 3), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(probe.m_hWnd->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(LoadStandardCursor(IDC_WAIT), IDC_WAIT);
    EXPECT_EQ(LoadStandardCursor(999), 0);
}

TEST_F(WndTest, ControlsNotifyTheirParent)
{
    MakeWindows();
    CButton button;
    CEdit edit;
    ASSERT_TRUE(button.Create("b", WS_CHILD | WS_VISIBLE, CRect(0, 0, 40, 20), &probe, 1200));
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(0, 30, 40, 50), &probe, 1201));
    button.Click();
    edit.SetWindowText("1");
    ASSERT_GE(probe.commands.size(), 2u);
    EXPECT_EQ(probe.commands[0], std::make_pair(1200u, BN_CLICKED));
    EXPECT_EQ(probe.commands[1], std::make_pair(1201u, EN_CHANGE));
    // A disabled button does nothing.
    button.EnableWindow(FALSE);
    probe.commands.clear();
    button.Click();
    EXPECT_TRUE(probe.commands.empty());
}

TEST_F(WndTest, DestroyWindowCallsTheHandlersOnce)
{
    struct CLife : CWnd
    {
        int destroyed = 0, finished = 0;
        void OnDestroy() override { ++destroyed; }
        void PostNcDestroy() override { ++finished; }
    };
    CLife w;
    ASSERT_TRUE(w.Create(nullptr, WS_POPUP, CRect(0, 0, 10, 10), nullptr));
    EXPECT_FALSE(w.Create(nullptr, WS_POPUP, CRect(0, 0, 10, 10), nullptr));
    EXPECT_TRUE(w.DestroyWindow());
    EXPECT_FALSE(w.IsWindow());
    EXPECT_FALSE(w.DestroyWindow());
    RunFor(20);
    EXPECT_EQ(w.destroyed, 1);
    EXPECT_EQ(w.finished, 1);

    // A child whose parent goes learns of it.
    CProbeWnd parent;
    CLife child;
    ASSERT_TRUE(parent.Create(nullptr, WS_POPUP, CRect(0, 0, 10, 10), nullptr));
    ASSERT_TRUE(child.Create(nullptr, WS_CHILD, CRect(0, 0, 5, 5), &parent, 1));
    parent.DestroyWindow();
    ASSERT_TRUE(RunUntil([&] { return !child.IsWindow(); }));
    EXPECT_EQ(child.destroyed, 1);
}

}  // namespace
