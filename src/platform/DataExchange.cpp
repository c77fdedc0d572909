// Moving dialog member values to and from the controls, with the checks
// a user is told about.
#include <QWidget>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/Controls.h"
#include "platform/DateTime.h"
#include "platform/Dialog.h"
#include "platform/WndPrivate.h"

using namespace platform_detail;

CWnd* CDataExchange::PrepareCtrl(int nIDC)
{
    m_pLastCtrl = m_pDlgWnd ? m_pDlgWnd->GetDlgItem(nIDC) : nullptr;
    return m_pLastCtrl;
}

CWnd* CDataExchange::PrepareEditCtrl(int nIDC)
{
    return PrepareCtrl(nIDC);
}

void CDataExchange::Fail()
{
    if (m_bFailed) return;
    m_bFailed = TRUE;
    if (!m_bSaveAndValidate || !m_pLastCtrl) return;
    // Back to the control the user has to correct.
    m_pLastCtrl->SetFocus();
    if (auto* edit = dynamic_cast<CEdit*>(m_pLastCtrl)) edit->SetSel(0, -1);
}

namespace {

// Texts the user sees when a value does not pass.
const char kEnterInteger[] = "请输入一个整数。";
const char kEnterNumber[] = "请输入一个数字。";
const char kTooManyDigits[] = "请输入不超过 %d 位有效数字的数字。";

void Tell(const char* text)
{
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

// The control's text, or FALSE when the dialog has no such control.
BOOL ControlText(CDataExchange* pDX, int nIDC, CString& text)
{
    CWnd* ctrl = pDX->PrepareEditCtrl(nIDC);
    if (!ctrl) return FALSE;
    text = ctrl->GetWindowText();
    return TRUE;
}

void SetControlText(CDataExchange* pDX, int nIDC, const CString& text)
{
    if (CWnd* ctrl = pDX->PrepareEditCtrl(nIDC)) ctrl->SetWindowText(text);
}

// The whole text, blanks around it allowed, read by a strto* function;
// false for an empty text, one with more after the figure, or one out of the
// function's range.
template <class T, class Read>
bool ReadWhole(const CString& text, Read read, T& value)
{
    CString t = text;
    t.Trim();
    if (t.IsEmpty()) return false;
    const char* s = t;
    char* end = nullptr;
    errno = 0;
    value = read(s, &end);
    return end != s && *end == '\0' && errno != ERANGE;
}

bool ParseDouble(const CString& text, double& value)
{
    double v = 0;
    if (!ReadWhole(text, [](const char* s, char** e) { return std::strtod(s, e); }, v) || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

template <class T>
void IntegerText(CDataExchange* pDX, int nIDC, T& value, long long lo, long long hi, const char* fmt)
{
    if (pDX->Failed()) return;
    if (pDX->m_bSaveAndValidate) {
        CString text;
        if (!ControlText(pDX, nIDC, text)) return;
        long long v = 0;
        if (!ParseIntegerText(text, lo, hi, v)) {
            Tell(kEnterInteger);
            pDX->Fail();
            return;
        }
        value = static_cast<T>(v);
    } else {
        CString text;
        text.Format(fmt, value);
        SetControlText(pDX, nIDC, text);
    }
}

template <class T>
T* Control(CDataExchange* pDX, int nIDC)
{
    return dynamic_cast<T*>(pDX->PrepareCtrl(nIDC));
}

void FailRange(CDataExchange* pDX, const CString& text)
{
    if (!pDX->m_bSaveAndValidate || pDX->Failed()) return;
    Tell(text);
    pDX->Fail();
}

}  // namespace

BOOL ParseIntegerText(const CString& text, long long lo, long long hi, long long& value)
{
    long long v = 0;
    if (!ReadWhole(text, [](const char* s, char** e) { return std::strtoll(s, e, 10); }, v) || v < lo || v > hi)
        return FALSE;
    value = v;
    return TRUE;
}

BOOL ParseNumberText(const CString& text, double& value)
{
    return ParseDouble(text, value) ? TRUE : FALSE;
}

BOOL FigureKeptBy(const CString& text, double dKept, int nDigits)
{
    // The significant digits typed: from the first non-zero digit on, the
    // exponent left out.
    int nTyped = 0;
    bool bStarted = false;
    for (int i = 0; i < text.GetLength(); ++i) {
        const char c = text[i];
        if (c == 'e' || c == 'E') break;
        if (c < '0' || c > '9') continue;
        bStarted = bStarted || c != '0';
        if (bStarted) ++nTyped;
    }
    if (nTyped <= nDigits) return TRUE;
    double dTyped = 0;
    if (!ParseDouble(text, dTyped)) return FALSE;
    // The kept value written with as many digits as were typed reads as the
    // figure typed.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*g", nTyped, dKept);
    char sz[64];
    std::snprintf(sz, sizeof sz, "%.*g", nTyped, dTyped);
    return std::strcmp(buf, sz) == 0;
}

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value)
{
    if (pDX->Failed()) return;
    if (pDX->m_bSaveAndValidate) ControlText(pDX, nIDC, value);
    else SetControlText(pDX, nIDC, value);
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value)
{
    IntegerText(pDX, nIDC, value, INT32_MIN, INT32_MAX, "%d");
}

void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value)
{
    IntegerText(pDX, nIDC, value, 0, UINT32_MAX, "%u");
}

void DDX_Text(CDataExchange* pDX, int nIDC, long& value)
{
    IntegerText(pDX, nIDC, value, INT32_MIN, INT32_MAX, "%ld");
}

namespace {

// A floating-point value; written with as many digits as the type keeps.
template <class T>
void FloatText(CDataExchange* pDX, int nIDC, T& value, double largest, int digits)
{
    if (pDX->Failed()) return;
    CString text;
    if (pDX->m_bSaveAndValidate) {
        if (!ControlText(pDX, nIDC, text)) return;
        double v = 0;
        if (!ParseDouble(text, v) || std::fabs(v) > largest) {
            Tell(kEnterNumber);
            pDX->Fail();
            return;
        }
        // A float keeps some seven digits: a figure typed with more would
        // come back as another.
        if (!FigureKeptBy(text, static_cast<double>(static_cast<T>(v)), digits)) {
            CString strTell;
            strTell.Format(kTooManyDigits, digits);
            Tell(strTell);
            pDX->Fail();
            return;
        }
        value = static_cast<T>(v);
    } else {
        text.Format("%.*g", digits, static_cast<double>(value));
        SetControlText(pDX, nIDC, text);
    }
}

}  // namespace

void DDX_Text(CDataExchange* pDX, int nIDC, double& value)
{
    FloatText(pDX, nIDC, value, DBL_MAX, DBL_DIG);
}

void DDX_Text(CDataExchange* pDX, int nIDC, float& value)
{
    FloatText(pDX, nIDC, value, FLT_MAX, FLT_DIG);
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value)
{
    if (pDX->Failed()) return;
    auto* b = Control<CButton>(pDX, nIDC);
    if (!b) return;
    if (pDX->m_bSaveAndValidate) value = b->GetCheck();
    else b->SetCheck(value);
}

void DDX_Radio(CDataExchange* pDX, int nIDC, int& value)
{
    if (pDX->Failed()) return;
    CWnd* first = pDX->PrepareCtrl(nIDC);
    if (!first) return;
    // The group: the radios from this one up to the next control that
    // starts a group, in the order the dialog made them.
    std::vector<CButton*> group;
    for (CWnd* p : GroupFrom(first)) {
        auto* b = dynamic_cast<CButton*>(p);
        const UINT type = b ? b->GetButtonStyle() : 0;
        if (b && (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON)) group.push_back(b);
    }
    if (pDX->m_bSaveAndValidate) {
        value = -1;
        for (size_t i = 0; i < group.size(); ++i)
            if (group[i]->GetCheck() == BST_CHECKED) {
                value = static_cast<int>(i);
                break;
            }
    } else {
        for (size_t i = 0; i < group.size(); ++i)
            group[i]->SetCheck(static_cast<int>(i) == value ? BST_CHECKED : BST_UNCHECKED);
    }
}

namespace {

// The selected index of a combo box or list box.
template <class T>
void SelectionIndex(CDataExchange* pDX, int nIDC, int& index)
{
    if (pDX->Failed()) return;
    auto* c = Control<T>(pDX, nIDC);
    if (!c) return;
    if (pDX->m_bSaveAndValidate) index = c->GetCurSel();
    else c->SetCurSel(index);
}

// A combo box's text; loading selects the item that starts with it (or
// equals it), else the text goes into the edit field (if any).
void ComboText(CDataExchange* pDX, int nIDC, CString& value, bool exact)
{
    if (pDX->Failed()) return;
    auto* c = Control<CComboBox>(pDX, nIDC);
    if (!c) return;
    if (pDX->m_bSaveAndValidate) {
        value = c->GetWindowText();
        return;
    }
    const int i = exact ? c->FindStringExact(-1, value) : c->FindString(-1, value);
    if (i != CB_ERR) c->SetCurSel(i);
    else c->SetWindowText(value);
}

}  // namespace

void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index)
{
    SelectionIndex<CComboBox>(pDX, nIDC, index);
}

void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value)
{
    ComboText(pDX, nIDC, value, false);
}

void DDX_CBStringExact(CDataExchange* pDX, int nIDC, CString& value)
{
    ComboText(pDX, nIDC, value, true);
}

void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index)
{
    SelectionIndex<CListBox>(pDX, nIDC, index);
}

void DDX_LBString(CDataExchange* pDX, int nIDC, CString& value)
{
    if (pDX->Failed()) return;
    auto* l = Control<CListBox>(pDX, nIDC);
    if (!l) return;
    if (pDX->m_bSaveAndValidate) {
        const int i = l->GetCurSel();
        if (i >= 0) l->GetText(i, value);
        else value.Empty();
    } else if (l->SelectString(-1, value) == LB_ERR) {
        l->SetCurSel(-1);
    }
}

void DDX_DateTimeCtrl(CDataExchange* pDX, int nIDC, CTime& value)
{
    if (pDX->Failed()) return;
    auto* d = Control<CDateTimeCtrl>(pDX, nIDC);
    if (!d) return;
    if (!pDX->m_bSaveAndValidate) {
        d->SetTime(value);
        return;
    }
    // A date still being typed is taken first; one that is no date (the
    // user has been told) keeps the dialog open on it.
    if (!d->TakeTypedDate()) {
        pDX->Fail();
        return;
    }
    d->GetTime(value);
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl)
{
    if (rControl.m_hWnd) return;
    WndEvents::MoveControl(pDX->PrepareCtrl(nIDC), rControl);
}

void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars)
{
    if (!pDX->m_bSaveAndValidate) {
        // The control takes no more than that.
        if (auto* e = dynamic_cast<CEdit*>(pDX->GetLastCtrl())) e->SetLimitText(static_cast<UINT>(nChars));
        return;
    }
    if (value.GetLength() <= nChars) return;
    CString text;
    text.Format("请输入不超过 %d 个字符。", nChars);
    FailRange(pDX, text);
}

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal)
{
    if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal)) return;
    CString text;
    text.Format("请输入一个介于 %d 和 %d 之间的整数。", minVal, maxVal);
    FailRange(pDX, text);
}

void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal)
{
    if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal)) return;
    CString text;
    text.Format("请输入一个介于 %u 和 %u 之间的整数。", minVal, maxVal);
    FailRange(pDX, text);
}

void DDV_MinMaxDouble(CDataExchange* pDX, double value, double minVal, double maxVal)
{
    if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal)) return;
    CString text;
    // The bounds as they read, every decimal they hold ("21474836.47").
    text.Format("请输入一个介于 %.15g 和 %.15g 之间的数字。", minVal, maxVal);
    FailRange(pDX, text);
}
