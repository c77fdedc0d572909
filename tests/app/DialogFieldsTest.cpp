// Every dialog of the program's dialog table (DialogTable.h, taken from the
// headers by the build), opened over the main view as the program opens it,
// every page of a sheet, every edit its template makes, worked through the
// real window with real key and mouse events:
// - each way a user comes into a field holding a figure the program offered
//   (a click, a slow click, a double-click, a triple-click, Tab, its Alt
//   letter where it has one) and then types a figure: the field holds exactly
//   the figure typed;
// - a figure beyond what 32 bits hold, typed and committed (Enter, or the
//   page's own button): the user is told, or the figure is kept exactly (the
//   dialog opened again on what it kept shows it), never wrapped or cut;
// - no Alt letter stands for two controls of one page.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QPointer>
#include <QTreeView>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QWindow>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "DialogDriver.h"
#include "DialogTable.h"
#include "ShellTestSupport.h"
#include "StockTestSupport.h"
#include "app/ChildView.h"
#include "data/Goods.h"
#include "dialogs/ExRightEditDlg.h"
#include "net/DownloadAfterHoursDlg.h"
#include "net/GroupUpdateDlg.h"
#include "net/LoginDlg.h"
#include "portfolio/TaxRateDlg.h"
#include "screening_ui/PellanLineSelectDlg.h"
#include "screening_ui/PellanPickDlg.h"
#include "screening_ui/QuickCondDlg.h"
#include "screening_ui/QuickSelectDlg.h"
#include "screening_ui/XGSuperDlg.h"
#include "screening_ui/XgTopDlg.h"
#include "platform/Controls.h"
#include "platform/Gbk.h"
#include "platform/PropertySheet.h"
#include "screening_ui/XGTechDlg.h"

using namespace shelltest;
using testsupport::DialogClass;
using testsupport::ProgramDialogs;

namespace {

// Dialogs that need more than a parent window to be made, made as the
// program makes them.
std::unique_ptr<CDialog> MakeByHand(const std::string& strClass, CChildView* v)
{
    if (strClass == "CAfterHoursDownloadDlg") return std::make_unique<CAfterHoursDownloadDlg>(&v->m_downloadDlg, v);
    // The connection's dialogs work for the view's connection.
    if (strClass == "CLoginDlg") return std::make_unique<CLoginDlg>(v);
    if (strClass == "CGroupUpdateDlg") return std::make_unique<CGroupUpdateDlg>(v);
    // The name dialog as 保存条件 opens it, with its name field.
    if (strClass == "CQuickCondDlg") {
        auto p = std::make_unique<CQuickCondDlg>(v);
        p->m_bSaveMode = 1;
        return p;
    }
    return nullptr;
}

// What a user does first where a dialog opens with its fields closed: a
// choice that opens them (税率设置's fields take the rates of the class
// chosen in its tree).
void OpenFields(CDialog* pDlg)
{
    if (auto* pTax = dynamic_cast<CTaxRateDlg*>(pDlg)) {
        auto* pTree = static_cast<CTreeCtrl*>(pTax->GetDlgItem(CTaxRateDlg::IDC_TREE));
        // 股票分类 > 沪市 > A股
        HTREEITEM h = pTree->GetChildItem(pTree->GetChildItem(pTree->GetRootItem()));
        pTree->SelectItem(h);
        QApplication::processEvents();
    }
}

// Where a dialog keeps a figure beyond itself, the figure taken there and
// back, as the next opening shows it (除权数据's record).
void KeepAsTheCallerDoes(CDialog* pDlg)
{
    if (auto* pExRight = dynamic_cast<CExRightEditDlg*>(pDlg)) pExRight->SetFromRecord(pExRight->ToRecord());
}

// Whether another class of the table derives from this one (a base the
// program shows only through its subclasses).
bool IsBase(const DialogClass& c)
{
    for (const DialogClass& other : ProgramDialogs())
        if (std::string(other.pszBase) == c.pszName) return true;
    return false;
}

// Pages are shown in their sheets.
bool IsPage(const DialogClass& c)
{
    for (std::string at = c.pszName; !at.empty();) {
        if (at == "CPropertyPage") return true;
        std::string next;
        for (const DialogClass& other : ProgramDialogs())
            if (at == other.pszName) next = other.pszBase;
        at = next;
    }
    return false;
}

std::string Utf8(const CString& s)
{
    return GbkToQString(s).toStdString();
}

// The edits a page's template made that the user can type into, in the
// order the dialog made them.
std::vector<CEdit*> TypableFields(CWnd* pPage)
{
    std::vector<CEdit*> out;
    for (QLineEdit* e : pPage->m_hWnd->findChildren<QLineEdit*>()) {
        auto* pEdit = dynamic_cast<CEdit*>(CWnd::FromHandlePermanent(e));
        if (!pEdit || e->isReadOnly() || !e->isEnabled() || !e->isVisibleTo(pPage->m_hWnd->window())) continue;
        // A page's own: not one of a page inside it.
        if (CWnd::FromHandlePermanent(e->parentWidget()) != pPage) continue;
        out.push_back(pEdit);
    }
    return out;
}

// The edits of the page the user cannot type into as it opens (disabled,
// hidden, read-only), for the notes.
std::vector<std::string> UntypableFields(CWnd* pPage)
{
    std::vector<std::string> out;
    for (QLineEdit* e : pPage->m_hWnd->findChildren<QLineEdit*>()) {
        auto* pEdit = dynamic_cast<CEdit*>(CWnd::FromHandlePermanent(e));
        if (!pEdit || CWnd::FromHandlePermanent(e->parentWidget()) != pPage) continue;
        const char* pszWhy = e->isReadOnly() ? "read-only" : !e->isEnabled() ? "disabled" : "hidden";
        if (e->isReadOnly() || !e->isEnabled() || !e->isVisibleTo(pPage->m_hWnd->window()))
            out.push_back("field " + std::to_string(pEdit->GetDlgCtrlID()) + " " + pszWhy);
    }
    return out;
}

// What the page shows: the sheet's active page, or the dialog itself.
std::vector<CWnd*> PagesOf(CDialog* pDlg)
{
    if (auto* pSheet = dynamic_cast<CPropertySheet*>(pDlg)) {
        std::vector<CWnd*> pages;
        for (int i = 0; i < pSheet->GetPageCount(); ++i) pages.push_back(pSheet->GetPage(i));
        return pages;
    }
    return {pDlg};
}

void ShowPage(CDialog* pDlg, int nPage)
{
    if (auto* pSheet = dynamic_cast<CPropertySheet*>(pDlg)) pSheet->SetActivePage(nPage);
    QApplication::processEvents();
}

std::string FieldName(CEdit* pEdit)
{
    return "field " + std::to_string(pEdit->GetDlgCtrlID());
}

using testsupport::Gesture;
using testsupport::GestureName;
const Gesture kGestures[] = {Gesture::Click,       Gesture::SlowClick, Gesture::DoubleClick,
                             Gesture::TripleClick, Gesture::Tab,       Gesture::AltLetter};

// The mnemonic letter of a control's text ("&D:删除" -> 'D'), 0 for none.
QChar Mnemonic(const QString& text)
{
    for (int i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&') continue;
        if (text[i + 1] == u'&') {
            ++i;
            continue;
        }
        return text[i + 1].toUpper();
    }
    return QChar();
}

// The letter that brings the keyboard to the field: that of the label just
// before it in the template (a label's letter goes to the control after it),
// 0 when it has none.
QChar AltLetterOf(CWnd* pPage, CEdit* pEdit)
{
    QLabel* pLast = nullptr;
    for (QObject* o : pPage->m_hWnd->children()) {
        if (o == pEdit->m_hWnd) return pLast ? Mnemonic(pLast->text()) : QChar();
        if (auto* l = qobject_cast<QLabel*>(o)) pLast = l;
        else if (qobject_cast<QWidget*>(o) && static_cast<QWidget*>(o)->focusPolicy() != Qt::NoFocus)
            pLast = nullptr;
    }
    return QChar();
}

// The widget before the field in the order Tab visits, which Tab leaves for
// the field.
QWidget* BeforeInTabOrder(QWidget* w)
{
    for (QWidget* p = w->previousInFocusChain(); p && p != w; p = p->previousInFocusChain())
        if ((p->focusPolicy() & Qt::TabFocus) && p->isVisible() && p->isEnabled() && p->window() == w->window())
            return p;
    return nullptr;
}

class DialogFields : public ShellFixture, public ::testing::WithParamInterface<size_t>
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        testsupport::AddStock(600000, "浦发银行");
        testsupport::AddStock(1000001, "平安银行");
        ASSERT_NE(MakeFrameAfterLogin(), 0u);
    }

    const DialogClass& Class() const { return ProgramDialogs()[GetParam()]; }

    // The dialog of the class, or a skip for a base or a page.
    std::unique_ptr<CDialog> Make()
    {
        const DialogClass& c = Class();
        std::unique_ptr<CDialog> p = MakeByHand(c.pszName, View());
        if (!p && c.make) p = c.make(View());
        GiveWhatTheProgramGives(p.get());
        return p;
    }

    // What the program gives a dialog it runs: the screening dialogs open a
    // stock double-clicked in the view.
    void GiveWhatTheProgramGives(CDialog* p)
    {
        CChildView* v = View();
        const auto open = [v](const CString& strCode) { v->RunKeyCommand(strCode); };
        if (auto* d = dynamic_cast<CQuickSelectDlg*>(p)) d->m_openStock = open;
        if (auto* d = dynamic_cast<CXGSuperDlg*>(p)) d->m_openStock = open;
        if (auto* d = dynamic_cast<CXgTopDlg*>(p)) d->m_openStock = open;
        if (auto* d = dynamic_cast<CPellanLineSelectDlg*>(p)) d->m_openStock = open;
        if (auto* d = dynamic_cast<CPellanPickDlg*>(p)) d->m_openStock = open;
    }

    // Why the table's row is not worked by itself, empty when it is: a page
    // (worked in its sheet) or a base of other dialogs; a row that should be
    // and cannot be made fails.
    std::string NotWorkedAlone()
    {
        const DialogClass& c = Class();
        if (IsPage(c)) return "a page: worked in its sheet";
        std::unique_ptr<CDialog> pProbe = Make();
        if (!pProbe && IsBase(c)) return "a base of other dialogs";
        EXPECT_NE(pProbe, nullptr) << c.pszName << " cannot be made";
        return pProbe ? std::string() : std::string("cannot be made");
    }

    // Runs the dialog; work is called once it shows (again for each run).
    void RunDialog(CDialog* pDlg, const std::function<void(CDialog*)>& work)
    {
        bool bShown = false;
        m_onDialog = [&](CDialog* p) {
            // A box or dialog of its own that the dialog opens on its way.
            if (p != pDlg) {
                m_nested.push_back(p->GetTemplateID());
                if (p->IsModal()) p->EndDialog(IDCANCEL);
                return;
            }
            if (bShown) return;
            bShown = true;
            QApplication::sendPostedEvents();
            EXPECT_TRUE(testsupport::ActivateDialog(p));
            OpenFields(p);
            work(p);
            if (p->IsWindow() && p->IsWindowVisible()) p->EndDialog(IDCANCEL);
        };
        m_nResult = pDlg->DoModal();
        m_onDialog = nullptr;
        m_bShown = bShown;
    }

    static QWindow* WindowOf(CDialog* p) { return p->m_hWnd->windowHandle(); }
    static QPoint Inside(CDialog* p, CEdit* pEdit, int x)
    {
        QWidget* w = pEdit->m_hWnd;
        return w->mapTo(p->m_hWnd, QPoint(std::min(x, w->width() - 2), w->height() / 2));
    }

    // The keyboard to the field by the gesture, from elsewhere; FALSE (with
    // the reason) when the field does not take it so.
    static bool Come(CDialog* pDlg, CWnd* pPage, CEdit* pEdit, Gesture g, std::string& strWhy)
    {
        QWidget* w = pEdit->m_hWnd;
        QWidget* pBefore = BeforeInTabOrder(w);
        if (pBefore) pBefore->setFocus();
        else pDlg->m_hWnd->setFocus();
        QApplication::processEvents();
        // Inside the figure, right of its first digit: where a caret would
        // split it.
        const QPoint pt = Inside(pDlg, pEdit, 12);
        char cLetter = 0;
        if (g == Gesture::Tab && !pBefore) {
            strWhy = "no control before it in the Tab order";
            return false;
        }
        if (g == Gesture::AltLetter) {
            const QChar c = AltLetterOf(pPage, pEdit);
            if (c.isNull()) {
                strWhy = "no Alt letter";
                return false;
            }
            cLetter = static_cast<char>(c.toLower().unicode());
        }
        testsupport::MakeGesture(WindowOf(pDlg), pt, g, cLetter);
        if (!w->hasFocus()) {
            QWidget* pNow = QApplication::focusWidget();
            strWhy = "the field did not take the keyboard (it went to " +
                     (pNow ? std::string(pNow->metaObject()->className()) : std::string("nothing")) + ")";
        }
        return true;
    }

    // What one gesture on the first row of a list, table or tree of the
    // page left behind (bFound false when the page has no such view).
    struct RowOutcome
    {
        bool bFound = false;
        bool bEnded = false;
        int nResult = 0;
        std::vector<UINT> nested;
        std::vector<std::string> boxes;
        int nCurrentRow = -1;
        bool bExpanded = false;
        std::vector<int> rows;  // the view's rows
        int nViewStock = 0;     // the main view's current stock
        CString strRow;         // the row's text
        bool bBranch = false;   // a tree's node with nodes under it
        bool operator==(const RowOutcome& o) const
        {
            return bEnded == o.bEnded && nResult == o.nResult && nested == o.nested && boxes == o.boxes &&
                   nCurrentRow == o.nCurrentRow && bExpanded == o.bExpanded && rows == o.rows &&
                   nViewStock == o.nViewStock;
        }
        std::string Describe() const
        {
            std::string s = bEnded ? "ended " + std::to_string(nResult) : std::string("open");
            for (UINT n : nested) s += ", dialog " + std::to_string(n);
            for (const std::string& b : boxes) s += ", box \"" + b + "\"";
            s += ", current row " + std::to_string(nCurrentRow) + (bExpanded ? " expanded" : "");
            s += ", rows";
            for (int n : rows) s += " " + std::to_string(n);
            s += ", view's stock " + std::to_string(nViewStock);
            return s;
        }
    };

    // The lists, tables and trees of the page a user can click into, in the
    // order the page holds them: with rows, shown, enabled, in the dialog's
    // own window (not a drop-down list's popup).
    static std::vector<QAbstractItemView*> RowViews(CDialog* p, CWnd* pPage)
    {
        std::vector<QAbstractItemView*> out;
        for (QAbstractItemView* v : pPage->m_hWnd->findChildren<QAbstractItemView*>()) {
            if (!v->isVisible() || !v->isEnabled() || v->window() != p->m_hWnd->window()) continue;
            if (!v->model() || v->model()->rowCount() == 0) continue;
            out.push_back(v);
        }
        return out;
    }

    // What a user does on a row, through the dialog's window.
    enum class RowGesture { DoubleClick, ClickAndEnter, Click, ClickAndButton };

    // A fresh dialog; on the page's view its first row worked by the
    // gesture (the button's id for ClickAndButton).
    RowOutcome TryRow(size_t nPage, size_t nView, RowGesture g, std::string& strView, int nButton = 0)
    {
        RowOutcome out;
        std::unique_ptr<CDialog> pDlg = Make();
        m_nested.clear();
        m_boxes.Clear();
        RunDialog(pDlg.get(), [&](CDialog* p) {
            const std::vector<CWnd*> pages = PagesOf(p);
            if (nPage >= pages.size()) return;
            ShowPage(p, static_cast<int>(nPage));
            const std::vector<QAbstractItemView*> views = RowViews(p, pages[nPage]);
            if (nView >= views.size()) return;
            out.bFound = true;
            QPointer<QAbstractItemView> v = views[nView];
            CWnd* pCtrl = CWnd::FromHandlePermanent(v);
            for (QWidget* w = v; !pCtrl && w; w = w->parentWidget()) pCtrl = CWnd::FromHandlePermanent(w);
            strView = std::string(v->metaObject()->className()) + " " + std::to_string(pCtrl ? pCtrl->GetDlgCtrlID() : 0);
            const QModelIndex idx = v->model()->index(0, 0);
            v->scrollTo(idx);
            QApplication::processEvents();
            const QRect rc = v->visualRect(idx);
            const QPoint pt = v->viewport()->mapTo(p->m_hWnd, QPoint(rc.left() + std::min(rc.width() / 2, 12), rc.center().y()));
            out.strRow = QStringToGbk(idx.data().toString());
            out.bBranch = qobject_cast<QTreeView*>(v.data()) && v->model()->hasChildren(idx);
            m_nested.clear();
            m_boxes.Clear();
            if (g == RowGesture::DoubleClick) {
                QTest::mouseDClick(WindowOf(p), Qt::LeftButton, Qt::NoModifier, pt);
            } else {
                QTest::mouseClick(WindowOf(p), Qt::LeftButton, Qt::NoModifier, pt);
                if (g == RowGesture::ClickAndEnter) QTest::keyClick(WindowOf(p), Qt::Key_Return);
                if (g == RowGesture::ClickAndButton) testsupport::ClickControl(p, nButton);
            }
            testsupport::PumpFor(30);
            out.bEnded = !p->IsWindow() || !p->IsWindowVisible();
            if (v && !out.bEnded) {
                out.nCurrentRow = v->currentIndex().row();
                if (auto* pTree = qobject_cast<QTreeView*>(v.data())) out.bExpanded = pTree->isExpanded(idx);
                out.rows.push_back(v->model() ? v->model()->rowCount() : -1);
            }
            out.nViewStock = View()->GetCurrentStock();
        });
        out.nResult = out.bEnded ? m_nResult : 0;
        out.nested = m_nested;
        for (const CString& t : m_boxes.Texts()) out.boxes.push_back(Utf8(t));
        return out;
    }

    bool m_bShown = false;
    int m_nResult = 0;
    std::vector<UINT> m_nested;
};

// A figure the program offered, come to by every gesture: the figure the
// user types replaces it whole.
TEST_P(DialogFields, EveryWayIntoAFieldTypesTheFigureWhole)
{
    const DialogClass& c = Class();
    if (const std::string strWhy = NotWorkedAlone(); !strWhy.empty()) GTEST_SKIP() << strWhy;
    std::unique_ptr<CDialog> pDlg = Make();
    std::vector<std::string> faults, notes;
    int nFields = 0;
    RunDialog(pDlg.get(), [&](CDialog* p) {
        const std::vector<CWnd*> pages = PagesOf(p);
        for (size_t nPage = 0; nPage < pages.size(); ++nPage) {
            ShowPage(p, static_cast<int>(nPage));
            for (const std::string& s : UntypableFields(pages[nPage]))
                notes.push_back("page " + std::to_string(nPage) + " " + s + " as it opens");
            for (CEdit* pEdit : TypableFields(pages[nPage])) {
                ++nFields;
                std::vector<std::string> fieldFaults;
                int nReached = 0;
                const bool bDigits = (pEdit->GetStyle() & ES_NUMBER) != 0;
                const CString strOffered = bDigits ? "5410" : "54.10";
                const CString strTyped = pEdit->GetLimitText() >= 2 ? "55" : "5";
                for (Gesture g : kGestures) {
                    const std::string what =
                        "page " + std::to_string(nPage) + " " + FieldName(pEdit) + " by " + GestureName(g);
                    if (!pEdit->m_hWnd->isVisible() || !pEdit->m_hWnd->isEnabled()) {
                        notes.push_back(what + ": hidden or disabled by now");
                        continue;
                    }
                    // The program offers the figure while the user is elsewhere.
                    if (QWidget* pBefore = BeforeInTabOrder(pEdit->m_hWnd)) pBefore->setFocus();
                    else p->m_hWnd->setFocus();
                    pEdit->SetWindowText(strOffered);
                    std::string strWhy;
                    if (!Come(p, pages[nPage], pEdit, g, strWhy)) {
                        notes.push_back(what + ": " + strWhy);
                        continue;
                    }
                    if (!strWhy.empty()) {
                        fieldFaults.push_back(what + ": " + strWhy);
                        continue;
                    }
                    ++nReached;
                    for (QChar ch : GbkToQString(strTyped)) QTest::keyClick(WindowOf(p), static_cast<char>(ch.unicode()));
                    QApplication::processEvents();
                    const CString strNow = pEdit->GetWindowText();
                    if (strNow != strTyped)
                        fieldFaults.push_back(what + ": \"" + Utf8(strOffered) + "\" then \"" + Utf8(strTyped) +
                                              "\" typed reads \"" + Utf8(strNow) + "\"");
                }
                // A field no way reaches is a display that hands the keys on
                // (the keyboard wizard's typed code goes to its list).
                if (nReached == 0) {
                    notes.push_back("page " + std::to_string(nPage) + " " + FieldName(pEdit) +
                                    ": takes the keyboard by no way (a display)");
                    continue;
                }
                faults.insert(faults.end(), fieldFaults.begin(), fieldFaults.end());
            }
        }
    });
    if (!m_bShown && m_boxes.Count() > 0) GTEST_SKIP() << "refuses to open: " << Utf8(m_boxes.Texts().front());
    ASSERT_TRUE(m_bShown) << c.pszName << " did not show";
    RecordProperty("fields", nFields);
    for (const std::string& s : notes) std::printf("  %s %s\n", c.pszName, s.c_str());
    EXPECT_EQ(faults, std::vector<std::string>{}) << c.pszName;
}

// No Alt letter stands for two controls of one page (with the sheet's own
// buttons): the second would never be reached by it.
TEST_P(DialogFields, NoAltLetterStandsForTwoControls)
{
    const DialogClass& c = Class();
    if (const std::string strWhy = NotWorkedAlone(); !strWhy.empty()) GTEST_SKIP() << strWhy;
    std::unique_ptr<CDialog> pDlg = Make();
    std::vector<std::string> doubles;
    RunDialog(pDlg.get(), [&](CDialog* p) {
        const std::vector<CWnd*> pages = PagesOf(p);
        for (size_t nPage = 0; nPage < pages.size(); ++nPage) {
            ShowPage(p, static_cast<int>(nPage));
            std::map<QChar, QStringList> letters;
            for (QWidget* w : p->m_hWnd->findChildren<QWidget*>()) {
                if (!w->isVisibleTo(p->m_hWnd)) continue;
                QString text;
                if (auto* b = qobject_cast<QAbstractButton*>(w)) text = b->text();
                else if (auto* g = qobject_cast<QGroupBox*>(w)) text = g->title();
                else if (auto* l = qobject_cast<QLabel*>(w)) text = l->text();
                const QChar letter = Mnemonic(text);
                if (!letter.isNull()) letters[letter].push_back(text);
            }
            for (const auto& [letter, texts] : letters)
                if (texts.size() > 1)
                    doubles.push_back("page " + std::to_string(nPage) + " " + QString(letter).toStdString() + ": " +
                                      texts.join(QStringLiteral(" / ")).toStdString());
        }
    });
    if (!m_bShown && m_boxes.Count() > 0) GTEST_SKIP() << "refuses to open: " << Utf8(m_boxes.Texts().front());
    ASSERT_TRUE(m_bShown) << c.pszName << " did not show";
    EXPECT_EQ(doubles, std::vector<std::string>{}) << c.pszName;
}

// A figure beyond what 32 bits hold, and a negative one, typed over each
// field and committed with Enter: the user is told (the dialog stays, the
// keyboard back in the field with the figure selected), or the figure is
// kept whole: in the field of the dialog still open, or in the field of the
// dialog opened again on what it kept. Never wrapped, cut or clamped.
TEST_P(DialogFields, AFigureBeyondWhatAFieldKeepsIsToldOrKeptWhole)
{
    const DialogClass& c = Class();
    if (const std::string strWhy = NotWorkedAlone(); !strWhy.empty()) GTEST_SKIP() << strWhy;
    // The fields, by page and id, as the dialog opens.
    std::vector<std::pair<int, int>> fields;
    {
        std::unique_ptr<CDialog> pDlg = Make();
        RunDialog(pDlg.get(), [&](CDialog* p) {
            const std::vector<CWnd*> pages = PagesOf(p);
            for (size_t nPage = 0; nPage < pages.size(); ++nPage) {
                ShowPage(p, static_cast<int>(nPage));
                for (CEdit* pEdit : TypableFields(pages[nPage]))
                    fields.emplace_back(static_cast<int>(nPage), pEdit->GetDlgCtrlID());
            }
        });
        if (!m_bShown && m_boxes.Count() > 0) GTEST_SKIP() << "refuses to open: " << Utf8(m_boxes.Texts().front());
        ASSERT_TRUE(m_bShown) << c.pszName << " did not show";
    }
    std::vector<std::string> faults;
    for (const auto& [nPage, nId] : fields)
        for (const char* pszFigure : {"99999999999", "-5"}) {
            const std::string what = "page " + std::to_string(nPage) + " field " + std::to_string(nId) + " \"" +
                                     pszFigure + "\"";
            std::unique_ptr<CDialog> pDlg = Make();
            CString strTyped, strAfter;
            bool bOpen = false, bBackInField = false, bSkip = false;
            m_boxes.Clear();
            RunDialog(pDlg.get(), [&](CDialog* p) {
                ShowPage(p, nPage);
                CWnd* pPage = PagesOf(p)[static_cast<size_t>(nPage)];
                auto* pEdit = dynamic_cast<CEdit*>(pPage->GetDlgItem(nId));
                std::string strWhy;
                if (!pEdit || !Come(p, pPage, pEdit, Gesture::TripleClick, strWhy) || !strWhy.empty()) {
                    bSkip = true;  // a display: the gesture test says so
                    return;
                }
                for (const char* ch = pszFigure; *ch; ++ch) QTest::keyClick(WindowOf(p), *ch);
                strTyped = pEdit->GetWindowText();
                m_boxes.Clear();
                QTest::keyClick(WindowOf(p), Qt::Key_Return);
                PumpFor(30);
                bOpen = p->IsWindow() && p->IsWindowVisible() && p->GetResult() == 0;
                if (!bOpen) return;
                strAfter = pEdit->GetWindowText();
                auto* e = qobject_cast<QLineEdit*>(pEdit->m_hWnd);
                bBackInField = e->hasFocus() && e->selectedText() == e->text();
            });
            if (bSkip || strTyped.IsEmpty()) continue;
            const bool bTold = m_boxes.Count() > 0;
            if (bOpen) {
                if (bTold && bBackInField) continue;
                if (strAfter != strTyped)
                    faults.push_back(what + ": typed \"" + Utf8(strTyped) + "\", the field then reads \"" +
                                     Utf8(strAfter) + "\"" + (bTold ? " (a box about something else)" : ""));
                continue;
            }
            if (pDlg->GetResult() != IDOK) continue;
            // Ended with OK without a word: what it kept, as it shows it next.
            KeepAsTheCallerDoes(pDlg.get());
            CString strKept;
            bool bFound = false;
            RunDialog(pDlg.get(), [&](CDialog* p) {
                ShowPage(p, nPage);
                if (CWnd* pEdit = PagesOf(p)[static_cast<size_t>(nPage)]->GetDlgItem(nId)) {
                    strKept = pEdit->GetWindowText();
                    bFound = true;
                }
            });
            if (!bFound || strKept == strTyped) continue;
            // A dialog that opens on its defaults again keeps nothing in
            // itself (its caller books what it read): no judgement here.
            std::unique_ptr<CDialog> pFresh = Make();
            CString strFresh;
            RunDialog(pFresh.get(), [&](CDialog* p) {
                ShowPage(p, nPage);
                if (CWnd* pEdit = PagesOf(p)[static_cast<size_t>(nPage)]->GetDlgItem(nId))
                    strFresh = pEdit->GetWindowText();
            });
            if (strKept == strFresh) {
                std::printf("  %s %s: opens on its defaults again, keeps nothing itself\n", c.pszName, what.c_str());
                continue;
            }
            faults.push_back(what + ": typed \"" + Utf8(strTyped) + "\" and OK" + (bTold ? "" : " without a word") +
                             ", kept as \"" + Utf8(strKept) + "\"");
        }
    EXPECT_EQ(faults, std::vector<std::string>{}) << c.pszName;
}

// What a double-click on a row of a list, table or tree does where its Part
// names it: a button's work (科目设置's 加入 and 删除), the row's stock opened
// in the main view with the dialog left open (the screening results), or
// the row chosen only (颜色设置's slot list and the screening condition lists,
// whose Parts give none). A tree with
// none toggles the node's branch, as the tree control does; any other list
// does what a click on the row and Enter do.
enum class DoubleClickWork { ClickAndEnter, Button, OpenStock, ChooseOnly };

struct DoubleClickPart
{
    const char* pszClass;
    int nList;
    DoubleClickWork work;
    int nButton;
};

const DoubleClickPart kDoubleClickParts[] = {
    {"CColumnSetupDlg", 1113, DoubleClickWork::Button, 1005},
    {"CColumnSetupDlg", 1114, DoubleClickWork::Button, 1011},
    {"CDDEFieldDlg", 1113, DoubleClickWork::Button, 1005},
    {"CDDEFieldDlg", 1114, DoubleClickWork::Button, 1011},
    {"CQuickSelectDlg", 1014, DoubleClickWork::OpenStock, 0},
    {"CXGSuperDlg", 1014, DoubleClickWork::OpenStock, 0},
    {"CXgTopDlg", 1014, DoubleClickWork::OpenStock, 0},
    {"CPellanLineSelectDlg", 1014, DoubleClickWork::OpenStock, 0},
    {"CPellanSetPickDlg", 1014, DoubleClickWork::OpenStock, 0},
    {"CPellanSoarPickDlg", 1014, DoubleClickWork::OpenStock, 0},
    {"CAppearanceDlg", 1172, DoubleClickWork::ChooseOnly, 0},
    // The condition lists beside the results: choosing a condition, not a
    // screening run.
    {"CXGSuperDlg", 1120, DoubleClickWork::ChooseOnly, 0},
    {"CXgTopDlg", 1120, DoubleClickWork::ChooseOnly, 0},
};

// Every list, table and tree of every page, its first row double-clicked
// through the dialog's window, does what its Part says, or what a click on
// the row and Enter do.
TEST_P(DialogFields, ADoubleClickOnARowDoesWhatItsPartSays)
{
    const DialogClass& c = Class();
    if (const std::string strWhy = NotWorkedAlone(); !strWhy.empty()) GTEST_SKIP() << strWhy;
    std::vector<std::string> faults;
    int nViews = 0;
    size_t nPages = 1;
    {
        std::unique_ptr<CDialog> pProbe = Make();
        if (auto* pSheet = dynamic_cast<CPropertySheet*>(pProbe.get())) nPages = static_cast<size_t>(pSheet->GetPageCount());
    }
    for (size_t nPage = 0; nPage < nPages; ++nPage) {
        for (size_t nView = 0;; ++nView) {
            std::string strView;
            const RowOutcome byDouble = TryRow(nPage, nView, RowGesture::DoubleClick, strView);
            if (!m_bShown && m_boxes.Count() > 0) GTEST_SKIP() << "refuses to open: " << Utf8(m_boxes.Texts().front());
            if (!byDouble.bFound) break;
            ++nViews;
            const int nList = std::atoi(strView.substr(strView.rfind(' ') + 1).c_str());
            DoubleClickWork work = strView.rfind("QTree", 0) == 0 ? DoubleClickWork::ChooseOnly : DoubleClickWork::ClickAndEnter;
            int nButton = 0;
            for (const DoubleClickPart& part : kDoubleClickParts)
                if (part.pszClass == std::string(c.pszName) && part.nList == nList) {
                    work = part.work;
                    nButton = part.nButton;
                }
            const std::string what = "page " + std::to_string(nPage) + " " + strView + ": a double-click: " + byDouble.Describe();
            if (work == DoubleClickWork::OpenStock) {
                const int nCode = static_cast<int>(ParseMarketCode(byDouble.strRow.Left(byDouble.strRow.Find(' '))));
                if (byDouble.bEnded || byDouble.nViewStock != nCode)
                    faults.push_back(what + "; wanted the stock of \"" + Utf8(byDouble.strRow) + "\" opened, the dialog open");
                continue;
            }
            const RowGesture oracle = work == DoubleClickWork::ClickAndEnter ? RowGesture::ClickAndEnter
                                      : work == DoubleClickWork::Button      ? RowGesture::ClickAndButton
                                                                             : RowGesture::Click;
            RowOutcome wanted = TryRow(nPage, nView, oracle, strView, nButton);
            // A tree's own double-click toggles the node's branch.
            if (strView.rfind("QTree", 0) == 0 && work == DoubleClickWork::ChooseOnly && wanted.bBranch)
                wanted.bExpanded = !wanted.bExpanded;
            if (!(byDouble == wanted)) faults.push_back(what + "; wanted: " + wanted.Describe());
        }
    }
    RecordProperty("views", nViews);
    EXPECT_EQ(faults, std::vector<std::string>{}) << c.pszName;
}

std::string ClassName(const ::testing::TestParamInfo<size_t>& info)
{
    return ProgramDialogs()[info.param].pszName;
}

std::vector<size_t> TableRows()
{
    std::vector<size_t> rows;
    for (size_t i = 0; i < ProgramDialogs().size(); ++i) rows.push_back(i);
    return rows;
}

INSTANTIATE_TEST_SUITE_P(ProgramDialogs, DialogFields, ::testing::ValuesIn(TableRows()), ClassName);

}  // namespace
