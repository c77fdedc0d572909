// Pasting into every kind of text input the program makes: with the
// clipboard as X11 leaves it while no program owns it (data without a single
// format, on which the toolkit's text controls fault), with no data at all,
// and holding text. The key, mouse and drop events go through the
// application object as the window system's do.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QTextEdit>
#include <cstdlib>
#include <functional>
#include <memory>

#include "ChildProcess.h"
#include "WndTestSupport.h"
#include "platform/Controls.h"
#include "platform/PasteGuard.h"

namespace {

using wndtest::EnsureApp;

constexpr char kOnDisplayVar[] = "TVORK_PASTE_ON_DISPLAY";

// One text input: where keys go, where the mouse and drops go, what it
// shows, and whether it takes pasted text.
struct Input
{
    const char* name;
    std::function<QWidget*()> keysOf;
    std::function<QWidget*()> mouseOf;
    bool editable;
    QPointer<QWidget> keys;
    QPointer<QWidget> mouse;

    // The widgets as they are now (the tree's label edit ends when the focus
    // goes elsewhere and is begun again).
    void Refresh()
    {
        keys = keysOf();
        mouse = mouseOf();
    }
    QString text() const
    {
        if (auto* m = qobject_cast<QPlainTextEdit*>(keys.data())) return m->toPlainText();
        if (auto* r = qobject_cast<QTextEdit*>(keys.data())) return r->toPlainText();
        if (auto* c = qobject_cast<QComboBox*>(keys.data())) return c->currentText();
        if (auto* e = qobject_cast<QLineEdit*>(keys.data())) return e->text();
        return QStringLiteral("<gone>");
    }
};

// Every kind of input the platform layer makes, in one window.
class Inputs
{
public:
    Inputs()
    {
        EnsureApp();
        host.Create("host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 500, 400), nullptr);
        line.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(5, 5, 200, 25), &host, 1);
        // The formula editor's expression box: multi-line, upper case.
        multi.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_MULTILINE | ES_UPPERCASE | ES_WANTRETURN | WS_VSCROLL,
                     CRect(5, 30, 200, 90), &host, 2);
        // The news window's text: multi-line, read-only.
        view.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_MULTILINE | ES_READONLY | WS_VSCROLL,
                    CRect(5, 95, 200, 155), &host, 3);
        combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, CRect(5, 160, 200, 300), &host, 4);
        tree.Create(WS_CHILD | WS_VISIBLE | TVS_EDITLABELS, CRect(210, 5, 490, 200), &host, 5);
        const HTREEITEM item = tree.InsertItem("A");
        // A rich-text box of the toolkit's own, as its dialogs hold.
        rich = std::make_unique<QTextEdit>(host.m_hWnd);
        rich->setGeometry(210, 210, 280, 60);
        rich->show();
        QWidget* pMulti = multi.m_hWnd;
        QWidget* pView = view.m_hWnd;
        auto* pCombo = qobject_cast<QComboBox*>(combo.m_hWnd);
        auto label = [this, item]() -> QWidget* {
            CEdit* p = tree.GetEditControl();
            if (!p) p = tree.EditLabel(item);
            return p ? p->m_hWnd : nullptr;
        };
        auto fixed = [](QWidget* w) { return [w] { return w; }; };
        all = {
            {"line", fixed(line.m_hWnd), fixed(line.m_hWnd), true, {}, {}},
            {"multi", fixed(pMulti), fixed(qobject_cast<QPlainTextEdit*>(pMulti)->viewport()), true, {}, {}},
            {"view", fixed(pView), fixed(qobject_cast<QPlainTextEdit*>(pView)->viewport()), false, {}, {}},
            {"combo", fixed(pCombo), fixed(pCombo ? pCombo->lineEdit() : nullptr), true, {}, {}},
            {"tree label", label, label, true, {}, {}},
            {"rich text", fixed(rich.get()), fixed(rich->viewport()), true, {}, {}},
        };
    }
    ~Inputs()
    {
        rich.reset();
        host.DestroyWindow();
    }

    CWnd host;
    CEdit line, multi, view;
    CComboBox combo;
    CTreeCtrl tree;
    std::unique_ptr<QTextEdit> rich;
    std::vector<Input> all;
};

bool OnX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// The clipboard as a desktop has it while no program owns it. On X11 giving
// up ownership is just that; elsewhere the formatless data is set.
void LeaveClipboardUnowned()
{
    QClipboard* pClipboard = QGuiApplication::clipboard();
    if (OnX11()) {
        pClipboard->clear(QClipboard::Clipboard);
        pClipboard->clear(QClipboard::Selection);
        wndtest::RunFor(50);
    } else {
        pClipboard->setMimeData(new QMimeData, QClipboard::Clipboard);
    }
    const QMimeData* pData = pClipboard->mimeData(QClipboard::Clipboard);
    ASSERT_NE(pData, nullptr);
    EXPECT_TRUE(pData->formats().isEmpty());
}

void SetClipboardText(const QString& text)
{
    QClipboard* pClipboard = QGuiApplication::clipboard();
    pClipboard->setText(text, QClipboard::Clipboard);
    if (pClipboard->supportsSelection()) pClipboard->setText(text, QClipboard::Selection);
}

void Seed(Input& in, const QString& text)
{
    in.Refresh();
    if (auto* m = qobject_cast<QPlainTextEdit*>(in.keys.data())) m->setPlainText(text);
    else if (auto* r = qobject_cast<QTextEdit*>(in.keys.data())) r->setPlainText(text);
    else if (auto* c = qobject_cast<QComboBox*>(in.keys.data())) c->setEditText(text);
    else if (auto* e = qobject_cast<QLineEdit*>(in.keys.data())) e->setText(text);
    if (auto* e = qobject_cast<QLineEdit*>(in.keys.data())) e->end(false);
    if (auto* c = qobject_cast<QComboBox*>(in.keys.data())) c->lineEdit()->end(false);
    if (auto* m = qobject_cast<QPlainTextEdit*>(in.keys.data())) m->moveCursor(QTextCursor::End);
    if (auto* r = qobject_cast<QTextEdit*>(in.keys.data())) r->moveCursor(QTextCursor::End);
}

// The ways a user pastes: the two paste keys, the middle button (where the
// desktop has a selection) and dropping.
enum class Gesture { CtrlV, ShiftInsert, MiddleButton, EmptyDrop };

void Perform(Input& in, Gesture g)
{
    if (!in.keys || !in.mouse) return;
    switch (g) {
    case Gesture::CtrlV: QTest::keyClick(in.keys.data(), Qt::Key_V, Qt::ControlModifier); break;
    case Gesture::ShiftInsert: QTest::keyClick(in.keys.data(), Qt::Key_Insert, Qt::ShiftModifier); break;
    case Gesture::MiddleButton: {
        // At the end of the text, where the keys paste.
        const QPoint at(in.mouse->width() - 4, 6);
        QTest::mouseClick(in.mouse.data(), Qt::MiddleButton, Qt::NoModifier, at);
        break;
    }
    case Gesture::EmptyDrop: {
        QMimeData none;
        const QPointF at(10, 8);
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &none, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(in.mouse.data(), &enter);
        QDropEvent drop(at, Qt::CopyAction, &none, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(in.mouse.data(), &drop);
        break;
    }
    }
}

const char* NameOf(Gesture g)
{
    switch (g) {
    case Gesture::CtrlV: return "Ctrl+V";
    case Gesture::ShiftInsert: return "Shift+Insert";
    case Gesture::MiddleButton: return "middle button";
    default: return "empty drop";
    }
}

// Nothing to paste: every gesture on every input leaves its text as it was.
void ExpectNothingPasted(Inputs& inputs)
{
    for (Input& in : inputs.all) {
        in.Refresh();
        ASSERT_NE(in.keys, nullptr) << in.name;
        for (Gesture g : {Gesture::CtrlV, Gesture::ShiftInsert, Gesture::MiddleButton, Gesture::EmptyDrop}) {
            Seed(in, QStringLiteral("SH"));
            Perform(in, g);
            EXPECT_EQ(in.text(), QStringLiteral("SH")) << in.name << ", " << NameOf(g);
        }
    }
}

// Text on the clipboard: the keys (and the middle button where the desktop
// has a selection) paste it into every input that takes text, in the case
// the input asks for; read-only ones keep theirs.
void ExpectTextPasted(Inputs& inputs)
{
    SetClipboardText(QStringLiteral("600000"));
    std::vector<Gesture> gestures = {Gesture::CtrlV, Gesture::ShiftInsert};
    if (QGuiApplication::clipboard()->supportsSelection()) gestures.push_back(Gesture::MiddleButton);
    for (Input& in : inputs.all) {
        for (Gesture g : gestures) {
            Seed(in, QStringLiteral("SH"));
            Perform(in, g);
            EXPECT_EQ(in.text(), in.editable ? QStringLiteral("SH600000") : QStringLiteral("SH"))
                << in.name << ", " << NameOf(g);
        }
    }
    SetClipboardText(QStringLiteral("sh600000"));
    Seed(inputs.all[1], QString());
    Perform(inputs.all[1], Gesture::CtrlV);
    EXPECT_EQ(inputs.all[1].text(), QStringLiteral("SH600000")) << "the upper-case box pastes in upper case";
}

TEST(PasteTest, NoInputTakesDataWithoutFormats)
{
    Inputs inputs;
    LeaveClipboardUnowned();
    ExpectNothingPasted(inputs);
}

TEST(PasteTest, NoInputTakesAnEmptyClipboard)
{
    Inputs inputs;
    QGuiApplication::clipboard()->clear();
    ExpectNothingPasted(inputs);
}

TEST(PasteTest, EveryEditableInputPastesText)
{
    Inputs inputs;
    ExpectTextPasted(inputs);
    // And after the clipboard was left again.
    LeaveClipboardUnowned();
    ExpectNothingPasted(inputs);
}

TEST(PasteTest, TheEditsPasteCommandAndTheCheckSeeTheSameData)
{
    EnsureApp();
    CWnd host;
    ASSERT_TRUE(host.Create("host", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200), nullptr));
    CEdit multi;
    ASSERT_TRUE(multi.Create(WS_CHILD | ES_MULTILINE, CRect(0, 0, 200, 80), &host, 1));
    LeaveClipboardUnowned();
    EXPECT_FALSE(ClipboardHasPasteData());
    multi.Paste();
    EXPECT_EQ(multi.GetWindowText(), CString());
    SetClipboardText(QStringLiteral("000001"));
    EXPECT_TRUE(ClipboardHasPasteData());
    multi.Paste();
    EXPECT_EQ(multi.GetWindowText(), CString("000001"));
    QMimeData none;
    EXPECT_FALSE(HasPasteData(&none));
    EXPECT_FALSE(HasPasteData(nullptr));
    host.DestroyWindow();
}

// The same on a real X server: the clipboard of a fresh display has no
// owner, and the middle button pastes the selection. This test runs the
// program's own tests again on a display of its own, when Xvfb is there.
TEST(PasteTest, OnAnX11DisplayWithoutOwner)
{
    if (std::getenv(kOnDisplayVar)) GTEST_SKIP() << "running on the display";
    if (!testsupport::DisplayRun::ToolsThere(false)) GTEST_SKIP() << "no Xvfb";
    testsupport::DisplayRun display;
    ASSERT_TRUE(display.Start("640x480", false)) << "Xvfb did not start";
    int status = -1;
    const std::string out = display.RunTests(kOnDisplayVar, "PasteOnDisplay.*", &status);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << "\n" << out;
    EXPECT_EQ(WEXITSTATUS(status), 0) << out;
    EXPECT_NE(out.find("[       OK ] PasteOnDisplay.EveryInputOnX11"), std::string::npos) << out;
}

TEST(PasteOnDisplay, EveryInputOnX11)
{
    if (!std::getenv(kOnDisplayVar)) GTEST_SKIP() << "run by PasteTest.OnAnX11DisplayWithoutOwner";
    EnsureApp();
    ASSERT_TRUE(OnX11());
    Inputs inputs;
    // Nobody has taken the new display's clipboard.
    const QMimeData* pData = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    ASSERT_NE(pData, nullptr);
    EXPECT_TRUE(pData->formats().isEmpty());
    ExpectNothingPasted(inputs);
    ExpectTextPasted(inputs);
    LeaveClipboardUnowned();
    ExpectNothingPasted(inputs);
}

}  // namespace
