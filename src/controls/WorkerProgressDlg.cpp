#include "controls/WorkerProgressDlg.h"

#include <algorithm>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QThread>

#include "platform/Gbk.h"
#include "platform/MessageBox.h"

namespace {

// Runs fn on the widget's thread: at once when called there, else posted to
// the widget's target (and dropped with it if the widget goes first).
void RunOnUiThread(const QObject* pWidget, CMessageTarget& target, std::function<void()> fn)
{
    if (QThread::currentThread() == pWidget->thread())
        fn();
    else
        target.PostCall(std::move(fn));
}

}  // namespace

void CWorkerProgressDlg::CLineText::SetWindowText(const CString& strText)
{
    {
        CSingleLock lock(&m_lock, TRUE);
        m_strText = strText;
    }
    QLabel* pLabel = m_pLabel;
    if (!pLabel) return;
    RunOnUiThread(pLabel, m_uiCalls, [this, pLabel] { pLabel->setText(GbkToQString(GetWindowText())); });
}

CString CWorkerProgressDlg::CLineText::GetWindowText() const
{
    CSingleLock lock(&m_lock, TRUE);
    return m_strText;
}

CWorkerProgressDlg::CWorkerProgressDlg(QWidget* pParent) : QDialog(pParent)
{
    // Template 130: a tool window with a caption and no close box.
    setWindowFlags(Qt::Dialog | Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFont(QFont(GbkToQString(CString("宋体")), 9));
    m_strCaption = "Stock";
    setWindowTitle(GbkToQString(m_strCaption));

    // Dialog units of the template to pixels of the dialog font.
    const QFontMetrics fm(font());
    const int cx = std::max(1, fm.averageCharWidth());
    const int cy = std::max(1, fm.height());
    auto dlu = [cx, cy](int x, int y, int w, int h) {
        return QRect(x * cx / 4, y * cy / 8, w * cx / 4, h * cy / 8);
    };
    setFixedSize(177 * cx / 4, 55 * cy / 8);

    m_pLine = new QLabel(this);
    m_pLine->setObjectName(QStringLiteral("1001"));
    m_pLine->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_pLine->setGeometry(dlu(10, 5, 155, 8));
    m_stLine.m_pLabel = m_pLine;

    m_progress.setParent(this);
    m_progress.setObjectName(QStringLiteral("1016"));
    m_progress.setGeometry(dlu(10, 20, 155, 10));

    m_pCancel = new QPushButton(GbkToQString(CString("取消")), this);
    m_pCancel->setObjectName(QStringLiteral("2"));
    m_pCancel->setGeometry(dlu(115, 35, 50, 14));
    m_pCancel->setAutoDefault(true);
    m_pCancel->setDefault(true);
    m_pLine->setFocusPolicy(Qt::NoFocus);
    m_progress.setFocusPolicy(Qt::NoFocus);
    connect(m_pCancel, &QPushButton::clicked, this, [this] { OnCancel(); });
}

CWorkerProgressDlg::~CWorkerProgressDlg()
{
    // The worker's last touch of the dialog is its closing command; wait for
    // it, so that a Cancel that ended the dialog just before that command
    // never leaves the worker posting to a destroyed dialog.
    if (m_worker.joinable()) {
        if (m_nRunning) m_hCancelEvent.SetEvent();
        m_worker.join();
    }
    m_stLine.m_pLabel = nullptr;
}

int CWorkerProgressDlg::DoModal()
{
    return exec();
}

void CWorkerProgressDlg::SetWindowText(const CString& strText)
{
    {
        CSingleLock lock(&m_captionLock, TRUE);
        m_strCaption = strText;
    }
    RunOnUiThread(this, m_uiCalls, [this] { setWindowTitle(GbkToQString(GetWindowText())); });
}

CString CWorkerProgressDlg::GetWindowText() const
{
    CSingleLock lock(&m_captionLock, TRUE);
    return m_strCaption;
}

void CWorkerProgressDlg::PostCommand(int nId)
{
    m_uiCalls.PostCall([this, nId] {
        // A command that arrives after the dialog has ended is dropped.
        if (!isVisible()) return;
        if (nId == IDCANCEL) OnCancel();
        else if (nId == IDOK) OnOK();
    });
}

void CWorkerProgressDlg::showEvent(QShowEvent* pEvent)
{
    QDialog::showEvent(pEvent);
    if (!m_bInitDone) {
        m_bInitDone = true;
        OnInitDialog();
    }
}

BOOL CWorkerProgressDlg::OnInitDialog()
{
    CenterWindow();
    if (!m_pfnWorker) {
        // Nothing will ever close the dialog for a worker that is not there.
        m_nRunning = 0;
        return TRUE;
    }
    m_nRunning = 1;
    WorkerProc pfn = m_pfnWorker;
    m_worker = std::thread([pfn, this] { pfn(this); });
    m_pCancel->setFocus();
    return TRUE;
}

void CWorkerProgressDlg::OnCancel()
{
    if (m_nRunning == 0)
        done(IDCANCEL);
    else
        m_hCancelEvent.SetEvent();
}

void CWorkerProgressDlg::OnOK()
{
    done(IDOK);
}

void CWorkerProgressDlg::reject()
{
    OnCancel();
}

void CWorkerProgressDlg::accept()
{
    OnOK();
}

void CWorkerProgressDlg::CenterWindow()
{
    QWidget* pOwner = parentWidget() ? parentWidget()->window() : QApplication::activeWindow();
    if (pOwner == this) pOwner = nullptr;
    QRect rcArea;
    if (pOwner)
        rcArea = pOwner->frameGeometry();
    else if (QScreen* pScreen = QApplication::primaryScreen())
        rcArea = pScreen->availableGeometry();
    if (!rcArea.isValid()) return;
    QPoint at = rcArea.center() - rect().center();
    // A window manager whose frames the toolkit is not told of (icewm's)
    // adds a title bar above each window's client area, the dialog's and
    // the one to keep clear: both count one of the style's height, and the
    // position given is the client area's.
    int nTitle = 0;
    if (frameGeometry().top() == geometry().top())
        nTitle = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    QRect rcClear(QPoint(m_rcKeepClear.left, m_rcKeepClear.top),
                  QPoint(m_rcKeepClear.right - 1, m_rcKeepClear.bottom - 1));
    if (rcClear.isValid()) rcClear.setTop(rcClear.top() - nTitle);
    const QSize size = frameGeometry().size() + QSize(0, nTitle);
    if (rcClear.isValid() && QRect(at - QPoint(0, nTitle), size).intersects(rcClear)) {
        // Beside the window to keep clear: below it, above, right or left,
        // the first place the screen holds whole; a screen that holds none
        // of them takes it below, kept on the screen.
        QScreen* pScreen = QApplication::screenAt(rcClear.center());
        if (!pScreen) pScreen = QApplication::primaryScreen();
        const QRect rcScreen = pScreen ? pScreen->availableGeometry() : QRect();
        constexpr int kGap = 4;
        const int x = rcClear.center().x() - size.width() / 2, y = rcClear.center().y() - size.height() / 2;
        const QPoint places[] = {
            {x, rcClear.bottom() + 1 + kGap},
            {x, rcClear.top() - kGap - size.height()},
            {rcClear.right() + 1 + kGap, y},
            {rcClear.left() - kGap - size.width(), y},
        };
        at = places[0];
        bool bPlaced = false;
        for (const QPoint& p : places) {
            if (rcScreen.isValid() && !rcScreen.contains(QRect(p, size))) continue;
            at = p;
            bPlaced = true;
            break;
        }
        if (!bPlaced && rcScreen.isValid()) {
            at.setX(std::clamp(at.x(), rcScreen.left(), std::max(rcScreen.left(), rcScreen.right() + 1 - size.width())));
            at.setY(std::clamp(at.y(), rcScreen.top(), std::max(rcScreen.top(), rcScreen.bottom() + 1 - size.height())));
        }
        at.ry() += nTitle;
    }
    move(at);
}

void CWorkerProgressDlg::EndWorker(int nCommand)
{
    m_hDoneEvent.SetEvent();
    m_nRunning = 0;
    PostCommand(nCommand);
}
