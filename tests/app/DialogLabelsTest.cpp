// Every dialog of the program, opened as the program opens it under the
// offscreen platform with the fonts the program maps: each label, check box,
// radio button, push button and group title that shows holds its whole text
// within its rectangle (a wrapping label within its height).
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ShellTestSupport.h"
#include "app/ChildView.h"
#include "blocks/ColumnSetupDlg.h"
#include "blocks/NewsListBlock.h"
#include "dialogs/AppearanceDlg.h"
#include "dialogs/DetectDlg.h"
#include "dialogs/ExRightEditDlg.h"
#include "dialogs/ExRightManageDlg.h"
#include "dialogs/GroupDefineDlg.h"
#include "dialogs/GroupStageStatDlg.h"
#include "dialogs/GroupStockDlg.h"
#include "dialogs/KeyWizardDlg.h"
#include "dialogs/SelectGroupDlg.h"
#include "dialogs/SmallDlgs.h"
#include "dialogs/StockPickDlg.h"
#include "dialogs/TimeStatDlg.h"
#include "dialogs/TradeCalcDlg.h"
#include "formula_ui/FormulaEditDlg.h"
#include "formula_ui/FormulaPlatformDlg.h"
#include "level2/DDEListBlock.h"
#include "level2/tick/AlertBlocks.h"
#include "net/DownLoadDlg.h"
#include "net/DownloadAfterHoursDlg.h"
#include "net/DownloadSetDlg.h"
#include "net/GroupUpdateDlg.h"
#include "net/LoginDlg.h"
#include "news/BroadcastBlock.h"
#include "news/NewsViewDlg.h"
#include "news/SelectNewsDlg.h"
#include "platform/Gbk.h"
#include "platform/PropertySheet.h"
#include "portfolio/AccountDlg.h"
#include "portfolio/CashDlg.h"
#include "portfolio/CorporateActionDlg.h"
#include "portfolio/PortfolioDlg.h"
#include "portfolio/QueryRangeDlg.h"
#include "portfolio/TaxRateDlg.h"
#include "portfolio/TradeDlg.h"
#include "screening_ui/KLinePatternDlg.h"
#include "screening_ui/PellanLineSelectDlg.h"
#include "screening_ui/PellanPickDlg.h"
#include "screening_ui/PellanReviewDlg.h"
#include "screening_ui/QuickCondDlg.h"
#include "screening_ui/QuickSelectDlg.h"
#include "screening_ui/TargetSetBlock.h"
#include "screening_ui/XGSuperDlg.h"
#include "screening_ui/XGTechDlg.h"
#include "screening_ui/XgTopDlg.h"

using namespace shelltest;

namespace {

// The texts of the dialog's shown controls that do not fit their rectangle
// ("caption: needs N, has M").
std::vector<std::string> CutLabels(QWidget* pDialog)
{
    // An empty result means the dialog passed. The caller compares the list with an empty one, so
    // a failure prints the captions and their figures.
    std::vector<std::string> cut;
    // The sizes are in pixels, and a control exactly as large as its text passes: needs 60, has 60
    // records nothing, while needs 61, has 60 does.
    auto note = [&](const QString& text, int nNeed, int nHave) {
        if (nNeed > nHave)
            cut.push_back(text.toStdString() + ": needs " + std::to_string(nNeed) + ", has " + std::to_string(nHave));
    };
    // The search is recursive, so controls nested in group boxes and pages are measured too.
    for (QWidget* w : pDialog->findChildren<QWidget*>()) {
        // This asks whether the control would show with the dialog, so one that is hidden, or lies
        // under a hidden parent, is skipped. The caller therefore has to bring up a sheet's page
        // before measuring it.
        if (!w->isVisibleTo(pDialog)) continue;
        // Measured with the control's own font, which may differ from the dialog's.
        const QFontMetrics fm(w->font());
        if (auto* label = qobject_cast<QLabel*>(w)) {
            QString text = label->text();
            // For rich text, text() returns the markup, and its tags would be counted in the
            // width. A label without text has nothing to cut.
            if (text.isEmpty() || label->textFormat() == Qt::RichText) continue;
            // The room inside the label's frame and contents margins, not its outer size.
            const QRect rc = label->contentsRect();
            if (label->wordWrap()) {
                // The text is wrapped at the label's width in a rectangle far taller than a label,
                // so the height that comes back is what the wrapped text takes, not a limit set
                // here.
                const QRect need = fm.boundingRect(QRect(0, 0, rc.width(), 100000),
                                                   static_cast<int>(label->alignment()) | Qt::TextWordWrap, text);
                // Three lines of 16 pixels in a label 40 high are noted as needs 48, has 40.
                note(text, need.height(), rc.height());
                // Wrapping breaks between words, so a single word wider than the label sticks out
                // sideways. The height alone would not show that.
                note(text, need.width(), rc.width());
            } else {
                // horizontalAdvance measures a string as one line, so a text with line breaks is
                // split first and each line that is too wide is noted by itself. The height is not
                // checked for these labels.
                for (const QString& line : text.split(QLatin1Char('\n'))) note(line, fm.horizontalAdvance(line), rc.width());
            }
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            // An ampersand marks the shortcut letter and is not drawn, so it must not add to the
            // width.
            const QString title = QString(group->title()).remove(QLatin1Char('&'));
            // Leaves the width of a space on either side of the title: 50 pixels of title with
            // spaces of 4 need 58.
            if (!title.isEmpty()) note(title, fm.horizontalAdvance(title) + 2 * fm.horizontalAdvance(QLatin1Char(' ')), group->width());
        } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
            // The cast is valid because the condition has just found one of two classes that both
            // derive from QAbstractButton.
            auto* b = static_cast<QAbstractButton*>(w);
            // The size hint takes in the box or circle and its gap as well as the text. The text's
            // width alone would pass a control whose last letters are cut.
            if (!b->text().isEmpty()) note(b->text(), b->sizeHint().width(), b->width());
        } else if (auto* button = qobject_cast<QPushButton*>(w)) {
            // The text itself is measured here, not the size hint, which adds the style's padding
            // and could report a button whose caption still fits.
            const QString text = QString(button->text()).remove(QLatin1Char('&'));
            // A button with an icon is left out, whatever its text.
            if (!text.isEmpty() && button->icon().isNull()) note(text, fm.horizontalAdvance(text), button->width());
        }
    }
    return cut;
}

class DialogLabels : public ShellFixture
{
};

// Makes the dialogs of the table one at a time and runs each modally. The hook m_onDialog is
// called while DoModal runs, measures the controls and ends the dialog. A dialog that never
// reaches the hook is listed by name and checked at the end.
TEST_F(DialogLabels, EveryDialogShowsItsTextsWhole)
{
    // A fatal check, since the view of this frame is the parent of most dialogs below.
    ASSERT_NE(MakeFrameAfterLogin(), 0u);
    CChildView* v = View();
    ASSERT_NE(v, nullptr);
    // The table holds functions that make the dialogs, not the dialogs, so each is built just
    // before its run and gone before the next. The functions refer to the local v and must not
    // outlive it.
    const struct
    {
        const char* pszName;
        std::function<std::unique_ptr<CDialog>()> make;
    } dialogs[] = {
        {"login", [&] { return std::make_unique<CLoginDlg>(v); }},
        {"proxy", [&] { return std::make_unique<CProxySetDlg>(v); }},
        {"download settings", [&] { return std::make_unique<CDownloadSetDlg>(v); }},
        {"after-hours download", [&] { return std::make_unique<CAfterHoursDownloadDlg>(&v->m_downloadDlg, v); }},
        {"anomaly", [&] { return std::make_unique<CAnomalyDlg>(v); }},
        {"DDE fields", [&] { return std::make_unique<CDDEFieldDlg>(v); }},
        {"column setup", [&] { return std::make_unique<CColumnSetupDlg>(v); }},
        {"buy", [&] { return std::make_unique<CBuyDlg>(); }},
        {"sell", [&] { return std::make_unique<CSellDlg>(); }},
        {"deposit", [&] { return std::make_unique<CDepositDlg>(); }},
        {"withdraw", [&] { return std::make_unique<CWithdrawDlg>(); }},
        {"dividend", [&] { return std::make_unique<CDividendDlg>(); }},
        {"bonus shares", [&] { return std::make_unique<CBonusShareDlg>(); }},
        {"rights issue", [&] { return std::make_unique<CRightsIssueDlg>(); }},
        {"tax rates", [&] { return std::make_unique<CTaxRateDlg>(v); }},
        {"portfolio", [&] { return std::make_unique<CPortfolioDlg>(v); }},
        {"accounts", [&] { return std::make_unique<CAccountDlg>(v); }},
        {"password confirm", [&] { return std::make_unique<CPasswordConfirmDlg>(v); }},
        {"account edit", [&] { return std::make_unique<CAccountEditDlg>(v); }},
        {"change password", [&] { return std::make_unique<CChangePasswordDlg>(v); }},
        {"query range", [&] { return std::make_unique<CQueryRangeDlg>(v); }},
        {"expression", [&] { return std::make_unique<CExpressionDlg>(v); }},
        {"formula variable", [&] { return std::make_unique<CFormulaVariableDlg>(v); }},
        {"formula edit", [&] { return std::make_unique<CFormulaEditDlg>(v); }},
        {"formula platform", [&] { return std::make_unique<CFormulaPlatformDlg>(v); }},
        {"indicator export", [&] { return std::make_unique<CIndicatorExportDlg>(v); }},
        {"news columns", [&] { return std::make_unique<CSelectNewsDlg>(v); }},
        {"news flash", [&] { return std::make_unique<CNewsFlashDlg>(v); }},
        {"appearance", [&] { return std::make_unique<CAppearanceDlg>(v); }},
        {"holder detect", [&] { return std::make_unique<CHolderDetectDlg>(v); }},
        {"main force detect", [&] { return std::make_unique<CMainForceDetectDlg>(v); }},
        {"common sectors", [&] { return std::make_unique<CCommonGroupDlg>(v); }},
        {"sector list", [&] { return std::make_unique<CGroupListDlg>(v); }},
        {"sector stocks", [&] { return std::make_unique<CGroupStockDlg>(v); }},
        {"cost calculator", [&] { return std::make_unique<CCostCalcDlg>(v); }},
        {"sell calculator", [&] { return std::make_unique<CSellCalcDlg>(v); }},
        {"bar range statistics", [&] { return std::make_unique<CBarRangeStatDlg>(v); }},
        {"ex-rights", [&] { return std::make_unique<CExRightManageDlg>(v); }},
        {"ex-rights edit", [&] { return std::make_unique<CExRightEditDlg>(v); }},
        {"stock picker", [&] { return std::make_unique<CStockPickDlg>(v); }},
        {"sector selection", [&] { return std::make_unique<CSelectGroupDlg>(v); }},
        {"stage result", [&] { return std::make_unique<CGroupStageResultDlg>(v); }},
        {"stage statistics", [&] { return std::make_unique<CGroupStageStatDlg>(v); }},
        {"about", [&] { return std::make_unique<CAboutDlg>(v); }},
        {"axis line", [&] { return std::make_unique<CAxisLineDlg>(v); }},
        {"text input", [&] { return std::make_unique<CTextInputDlg>(v); }},
        {"big order settings", [&] { return std::make_unique<CBigOrderSetDlg>(v); }},
        {"variable", [&] { return std::make_unique<CVariableDlg>(v); }},
        {"parameters", [&] { return std::make_unique<CParamSetDlg>(v); }},
        {"colour slider", [&] { return std::make_unique<CSliderColorDlg>(v); }},
        {"key wizard", [&] { return std::make_unique<CKeyWizardDlg>(v); }},
        {"sector define", [&] { return std::make_unique<CGroupDefineDlg>(v); }},
        {"K-line patterns", [&] { return std::make_unique<CKLinePatternDlg>(v); }},
        {"Pellan yield", [&] { return std::make_unique<CPellanYieldResultDlg>(v); }},
        {"Pellan line", [&] { return std::make_unique<CPellanLineSelectDlg>(v); }},
        {"super screening", [&] { return std::make_unique<CXGSuperDlg>(v); }},
        {"top screening", [&] { return std::make_unique<CXgTopDlg>(v); }},
        {"Pellan review", [&] { return std::make_unique<CPellanReviewDlg>(v); }},
        {"quick screening", [&] { return std::make_unique<CQuickSelectDlg>(v); }},
        {"Pellan soar pick", [&] { return std::make_unique<CPellanSoarPickDlg>(v); }},
        {"Pellan set pick", [&] { return std::make_unique<CPellanSetPickDlg>(v); }},
        {"quick condition", [&] { return std::make_unique<CQuickCondDlg>(v); }},
        {"super combination", [&] { return std::make_unique<CSuperComboShellDlg>(v); }},
        {"technical screening", [&] { return std::make_unique<CXGTechDlg>(v); }},
        {"time statistics", [&] { return std::make_unique<CTimeStatDlg>(v); }},
        {"exit confirmation", [&] { return std::make_unique<CExitConfirmDlg>(v); }},
        {"blank", [&] { return std::make_unique<CBlankDlg>(v); }},
        {"broadcast zoom", [&] { return std::make_unique<CInfoZoomDlg>(v); }},
        {"indicator catalogue", [&] { return std::make_unique<CSelectTargetDlg>(v); }},
        {"news viewer", [&] { return std::make_unique<CNewsViewDlg>(v); }},
        {"sector update", [&] { return std::make_unique<CGroupUpdateDlg>(v); }},
    };
    std::vector<std::string> notShown;
    for (const auto& d : dialogs) {
        // Adds the dialog's name to any failure below; the captions alone would not tell which
        // dialog they belong to.
        SCOPED_TRACE(d.pszName);
        std::unique_ptr<CDialog> pDlg = d.make();
        // Stays false when DoModal returns without this dialog having reached the hook.
        bool bShown = false;
        // Has to be set before DoModal, which does not return until the dialog has ended.
        m_onDialog = [&](CDialog* p) {
            if (p != pDlg.get()) {
                // A box or dialog of its own that the dialog opens first.
                p->EndDialog(IDCANCEL);
                // The hook stays in place, so the dialog under test is still measured if it opens
                // afterwards.
                return;
            }
            bShown = true;
            // Delivers waiting events such as layout requests first, so that the rectangles
            // measured are the final ones.
            QApplication::sendPostedEvents();
            // A sheet shows one page at a time and CutLabels skips what is hidden, so a single
            // pass would miss the other pages.
            if (auto* pSheet = dynamic_cast<CPropertySheet*>(p)) {
                // Each page as it shows.
                for (int i = 0; i < pSheet->GetPageCount(); ++i) {
                    pSheet->SetActivePage(i);
                    // Changing the page can post layout events of its own, so they are delivered
                    // again before measuring.
                    QApplication::sendPostedEvents();
                    // EXPECT lets the remaining pages be checked. An ASSERT would leave the hook
                    // before EndDialog and the modal loop would go on running.
                    EXPECT_EQ(CutLabels(p->GetSafeHwnd()), std::vector<std::string>{}) << "page " << i;
                }
            } else {
                EXPECT_EQ(CutLabels(p->GetSafeHwnd()), std::vector<std::string>{});
            }
            // Without this DoModal would not return and the test would hang on the dialog.
            p->EndDialog(IDCANCEL);
        };
        pDlg->DoModal();
        // The hook refers to pDlg and bShown, which end with this turn of the loop, so it must not
        // stay set beyond it.
        m_onDialog = nullptr;
        // Names are added in table order, so the list expected below must keep that order too.
        if (!bShown) notShown.push_back(d.pszName);
    }
    // Those that refuse to open without a database or data say so instead.
    EXPECT_EQ(notShown, (std::vector<std::string>{"holder detect", "main force detect"}));
}

}  // namespace
