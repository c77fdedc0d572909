#include "platform/GuiMessageBox.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <climits>

#include "platform/Gbk.h"
#include "platform/Message.h"
#include "platform/MessageBox.h"
#include "platform/WndPrivate.h"

namespace {

struct ButtonDef
{
    int answer;
    const char16_t* text;
};

// The buttons of a box type, in the order the system shows them.
std::vector<ButtonDef> ButtonsOf(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, u"确定"}, {IDCANCEL, u"取消"}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, u"中止(&A)"}, {IDRETRY, u"重试(&R)"}, {IDIGNORE, u"忽略(&I)"}};
    case MB_YESNOCANCEL: return {{IDYES, u"是(&Y)"}, {IDNO, u"否(&N)"}, {IDCANCEL, u"取消"}};
    case MB_YESNO: return {{IDYES, u"是(&Y)"}, {IDNO, u"否(&N)"}};
    case MB_RETRYCANCEL: return {{IDRETRY, u"重试(&R)"}, {IDCANCEL, u"取消"}};
    default: return {{IDOK, u"确定"}};
    }
}

QMessageBox::Icon IconOf(UINT type)
{
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONASTERISK: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

// The window manager cuts a caption wider than the box's title bar
// ("TavrinOrlesk" as "Tavri…" over a one-line text): the box is made as wide
// as its caption in a title bar's bold font (12 points, or the box's own when
// larger) beside the bar's icon and three buttons, within the screen.
void FitCaption(QMessageBox& box)
{
    auto* pGrid = qobject_cast<QGridLayout*>(box.layout());
    const QString title = box.windowTitle();
    if (!pGrid || title.isEmpty()) return;
    QFont own = box.font();
    own.setBold(true);
    QFont usual = own;
    usual.setPointSizeF(12);
    auto need = [&title](const QFont& font) {
        const QFontMetrics fm(font);
        return fm.horizontalAdvance(title) + 4 * (fm.height() + 6);
    };
    int nWidth = std::max(need(own), need(usual));
    if (const QScreen* pScreen = box.screen()) nWidth = std::min(nWidth, pScreen->availableGeometry().width() * 3 / 4);
    pGrid->addItem(new QSpacerItem(nWidth, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), pGrid->rowCount(), 0, 1,
                   pGrid->columnCount());
}

int ShowBox(const CString& text, const CString& caption, UINT type, UINT nTimeout)
{
    if (!qApp) return GetDefaultMessageBoxAnswer(type);
    // Widgets live on the UI thread only: a worker's question is asked there
    // and the worker waits for the answer (the UI thread keeps dispatching
    // while a worker runs under a progress dialog).
    if (QThread::currentThread() != qApp->thread()) {
        int nAnswer = GetDefaultMessageBoxAnswer(type);
        RunOnUiThreadAndWait([&] { nAnswer = ShowBox(text, caption, type, nTimeout); });
        return nAnswer;
    }
    // A window of its own, in front of the active one: as that window's child
    // it would be deleted with it while the box is still on the stack.
    QPointer<QWidget> active = QApplication::activeWindow();
    const platform_detail::ModalFocusReturn focusReturn;
    QMessageBox box(IconOf(type), GbkToQString(caption), GbkToQString(text), QMessageBox::NoButton);
    box.setTextFormat(Qt::PlainText);
    if (type & (MB_TOPMOST | MB_SYSTEMMODAL)) box.setWindowFlag(Qt::WindowStaysOnTopHint);
    const std::vector<ButtonDef> defs = ButtonsOf(type);
    std::vector<QPushButton*> buttons;
    for (const ButtonDef& s : defs)
        buttons.push_back(box.addButton(QString::fromUtf16(s.text), QMessageBox::AcceptRole));
    const int def = GetDefaultMessageBoxAnswer(type);
    for (size_t i = 0; i < defs.size(); ++i) {
        if (defs[i].answer == def) box.setDefaultButton(buttons[i]);
        if (defs[i].answer == IDCANCEL || (defs.size() == 1)) box.setEscapeButton(buttons[i]);
    }
    FitCaption(box);
    platform_detail::KeepInFrontOf(&box, active);
    bool bTimedOut = false;
    QTimer limit;
    if (nTimeout > 0) {
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &box, [&] {
            bTimedOut = true;
            box.done(0);
        });
        limit.start(static_cast<int>(std::min<UINT>(nTimeout, INT_MAX)));
    }
    box.exec();
    if (bTimedOut) return def;
    for (size_t i = 0; i < defs.size(); ++i)
        if (box.clickedButton() == buttons[i]) return defs[i].answer;
    // Closed without a button: Cancel where there is one, else the default.
    for (const ButtonDef& s : defs)
        if (s.answer == IDCANCEL) return IDCANCEL;
    return def;
}

}  // namespace

void InstallGuiMessageBox()
{
    SetMessageBoxHook([](const CString& text, const CString& caption, UINT type) {
        return ShowBox(text, caption, type, GetMessageBoxTimeout());
    });
}
