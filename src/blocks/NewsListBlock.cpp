#include "blocks/NewsListBlock.h"

#include <QPainter>
#include <QWidget>
#include <cstdlib>
#include <cstring>

#include "blocks/BlockHost.h"
#include "data/DataTables.h"
#include "data/NewsTitle.h"
#include "platform/DateTime.h"
#include "platform/Fonts.h"
#include "platform/Gbk.h"

const char* const NEWS_POPUP_HEADING = "新闻 - 信息雷";

void CNewsListBlock::Init()
{
    m_arTitles.clear();
}

void CNewsListBlock::LoadTodayNews(int nCode)
{
    m_arTitles.clear();
    m_arTimes.clear();
    m_arDates.clear();
    CBlockHost* pHost = GetBlockHost();
    if (!pHost) return;
    // The day is the trading date once the server told it, else today.
    const int nDay = GetDataTables().m_nTradeDate > 0 ? GetDataTables().m_nTradeDate : GetLocalDateInt();
    const int nCount = pHost->GetNewsCount();
    for (int i = 0; i < nCount && static_cast<int>(m_arTitles.size()) < NEWS_LIST_MAX_TITLES; ++i) {
        const NewsTitleRecord* pRecord = pHost->GetNewsAt(i);
        if (!pRecord || pRecord->nDate != nDay) continue;
        const int nFull = NewsRecordFullCode(*pRecord);
        if (nFull < 0 || nFull % 1000000 != nCode) continue;
        m_arTitles.emplace_back(pRecord->szTitle, static_cast<int>(strnlen(pRecord->szTitle, sizeof(pRecord->szTitle))));
        CString strTime, strDate;
        strTime.Format("%06d", static_cast<int>(pRecord->nTime));
        strDate.Format("%d", static_cast<int>(pRecord->nDate));
        m_arTimes.push_back(strTime);
        m_arDates.push_back(strDate);
    }
}

// -- the window

class NewsFlashWidget : public QWidget
{
public:
    explicit NewsFlashWidget(CNewsFlashDlg* pOwner)
        : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint), m_pOwner(pOwner)
    {
        setAttribute(Qt::WA_ShowWithoutActivating);
    }

protected:
    void mouseReleaseEvent(QMouseEvent*) override
    {
        // The owner may delete the window from its handler: nothing of this
        // object is touched after the call.
        m_pOwner->Click();
    }

    void paintEvent(QPaintEvent*) override
    {
        InstallFontSubstitutions();
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0, 0, 0));
        painter.setPen(QColor(192, 192, 192));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        QFont font(QString::fromUtf16(u"宋体"));
        font.setPixelSize(m_pOwner->m_nLineHeight > 4 ? m_pOwner->m_nLineHeight - 2 : 12);
        painter.setFont(font);
        const std::vector<CString> lines = m_pOwner->GetLines();
        int y = 2;
        for (size_t i = 0; i < lines.size(); ++i) {
            painter.setPen(i == 0 ? QColor(255, 255, 80) : QColor(255, 255, 255));
            painter.drawText(QRect(4, y, width() - 8, m_pOwner->m_nLineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                             GbkToQString(lines[i]));
            y += m_pOwner->m_nLineHeight + 1;
        }
    }

private:
    CNewsFlashDlg* m_pOwner;
};

CNewsFlashDlg::CNewsFlashDlg() = default;

CNewsFlashDlg::~CNewsFlashDlg() = default;

BOOL CNewsFlashDlg::Create(UINT)
{
    if (m_pWidget) return FALSE;
    m_pWidget = std::make_unique<NewsFlashWidget>(this);
    return TRUE;
}

void CNewsFlashDlg::MoveWindow(const CRect& rc)
{
    m_rcPopup = rc;
    if (m_pWidget) m_pWidget->setGeometry(rc.left, rc.top, rc.Width(), rc.Height());
}

void CNewsFlashDlg::ShowWindow(BOOL bShow)
{
    if (!m_pWidget) return;
    if (bShow) m_pWidget->show();
    else m_pWidget->hide();
}

BOOL CNewsFlashDlg::IsWindowVisible() const
{
    return m_pWidget && m_pWidget->isVisible();
}

CRect CNewsFlashDlg::GetWindowRect() const
{
    if (!m_pWidget) return m_rcPopup;
    const QRect g = m_pWidget->geometry();
    return CRect(g.left(), g.top(), g.left() + g.width(), g.top() + g.height());
}

std::vector<CString> CNewsFlashDlg::GetLines() const
{
    std::vector<CString> lines{NEWS_POPUP_HEADING};
    if (m_pList)
        for (const CString& s : m_pList->m_arTitles) lines.push_back(s);
    return lines;
}
