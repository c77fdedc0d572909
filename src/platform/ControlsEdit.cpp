// Edit controls: single-line over QLineEdit, multi-line over QPlainTextEdit.
// Limits and selections count GBK bytes, as the system's texts do.
#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QValidator>

#include "platform/ControlsBasic.h"
#include "platform/Gbk.h"
#include "platform/HandlerScope.h"
#include "platform/PasteGuard.h"
#include "platform/WndPrivate.h"

using namespace platform_detail;

namespace {

const char kLimitProperty[] = "tvork_limit";
const char kPasswordProperty[] = "tvork_pwchar";

// --- edits: the byte limit and the character rules of the style

// The case a style asks of the text the user enters.
QString CasedInput(DWORD style, const QString& text)
{
    if (style & ES_UPPERCASE) return text.toUpper();
    if (style & ES_LOWERCASE) return text.toLower();
    return text;
}

class EditValidator : public QValidator
{
public:
    EditValidator(QObject* parent, DWORD style) : QValidator(parent), m_style(style) {}
    UINT m_limit = 0;

    State validate(QString& input, int&) const override
    {
        input = CasedInput(m_style, input);
        if (m_style & ES_NUMBER)
            for (QChar c : input)
                if (c < u'0' || c > u'9') return Invalid;
        const UINT limit = m_limit ? m_limit : 30000;
        if (static_cast<UINT>(QStringToGbk(input).GetLength()) > limit) return Invalid;
        return Acceptable;
    }

private:
    DWORD m_style;
};

// Tells the owner that an edit took or lost the keyboard (EN_SETFOCUS,
// EN_KILLFOCUS), once the edit has drawn the change; its own context menu
// opening takes nothing away from it.
void NotifyFocus(QWidget* w, const QFocusEvent* e)
{
    if (e->reason() == Qt::PopupFocusReason) return;
    NotifyOwner(w, e->type() == QEvent::FocusIn ? EN_SETFOCUS : EN_KILLFOCUS);
}

// An edit of either kind that tells its owner of the keyboard coming and
// going.
template <class Edit>
class FocusTellingEdit : public Edit
{
protected:
    void focusInEvent(QFocusEvent* e) override
    {
        Edit::focusInEvent(e);
        NotifyFocus(this, e);
    }
    void focusOutEvent(QFocusEvent* e) override
    {
        Edit::focusOutEvent(e);
        NotifyFocus(this, e);
    }
};

// Whether the text is one figure: a number with its sign, decimals, exponent
// or per-cent sign, as the program writes them and the user types them.
bool IsFigure(const QString& text)
{
    static const QRegularExpression figure(
        QStringLiteral(R"(^\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?%?\s*$)"));
    return figure.match(text).hasMatch();
}

// A single-line edit. A figure is one thing to the user: a click into a
// figure the program put there (not typed over since), slow or quick, double
// or triple, and the keyboard coming to it by any way select it whole, so
// the first key typed replaces it instead of joining its digits; a
// double-click selects a typed figure whole as well, never the digits on
// one side of its decimal point.
class LineEdit : public FocusTellingEdit<QLineEdit>
{
public:
    // A figure the program wrote that the user has not typed into.
    bool HoldsOfferedFigure() const { return !isModified() && IsFigure(text()); }

protected:
    void focusInEvent(QFocusEvent* e) override
    {
        QLineEdit::focusInEvent(e);
        if (e->reason() != Qt::PopupFocusReason && HoldsOfferedFigure()) selectAll();
        NotifyFocus(this, e);
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        const bool bWhole = e->button() == Qt::LeftButton && !(e->modifiers() & Qt::ShiftModifier) &&
                            HoldsOfferedFigure();
        QLineEdit::mousePressEvent(e);
        m_bHeldWhole = bWhole;
        if (!bWhole) return;
        m_pressPos = e->position().toPoint();
        selectAll();
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (m_bHeldWhole && (e->buttons() & Qt::LeftButton)) {
            // The hand shaking during a slow click keeps the figure whole;
            // a real drag selects from where it began.
            if ((e->position().toPoint() - m_pressPos).manhattanLength() < QApplication::startDragDistance()) return;
            m_bHeldWhole = false;
            setCursorPosition(cursorPositionAt(m_pressPos));
        }
        QLineEdit::mouseMoveEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        QLineEdit::mouseReleaseEvent(e);
        if (m_bHeldWhole && e->button() == Qt::LeftButton && HoldsOfferedFigure()) selectAll();
        m_bHeldWhole = false;
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        // The base starts the wait for a third click, which selects all.
        QLineEdit::mouseDoubleClickEvent(e);
        if (e->button() == Qt::LeftButton && IsFigure(text())) selectAll();
    }

private:
    bool m_bHeldWhole = false;  // a press selected an offered figure whole
    QPoint m_pressPos;
};

// A multi-line edit whose upper- or lower-case style applies to what the
// user types, pastes or drops, as a single-line edit's validator does; text
// the program sets keeps its case.
class CasedPlainTextEdit : public FocusTellingEdit<QPlainTextEdit>
{
public:
    explicit CasedPlainTextEdit(DWORD style) : m_style(style) {}

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        const QString cased = CasedInput(m_style, e->text());
        if (cased == e->text()) {
            QPlainTextEdit::keyPressEvent(e);
            return;
        }
        QKeyEvent upper(e->type(), e->key(), e->modifiers(), e->nativeScanCode(), e->nativeVirtualKey(),
                        e->nativeModifiers(), cased, e->isAutoRepeat(), static_cast<quint16>(e->count()));
        QPlainTextEdit::keyPressEvent(&upper);
        e->setAccepted(upper.isAccepted());
    }
    void inputMethodEvent(QInputMethodEvent* e) override
    {
        const QString cased = CasedInput(m_style, e->commitString());
        if (cased != e->commitString())
            e->setCommitString(cased, e->replacementStart(), e->replacementLength());
        QPlainTextEdit::inputMethodEvent(e);
    }
    void insertFromMimeData(const QMimeData* source) override
    {
        if (!HasPasteData(source)) return;
        if (!source->hasText()) {
            QPlainTextEdit::insertFromMimeData(source);
            return;
        }
        QMimeData cased;
        cased.setText(CasedInput(m_style, source->text()));
        QPlainTextEdit::insertFromMimeData(&cased);
    }

private:
    DWORD m_style;
};

QLineEdit* LineOf(const CWnd* w)
{
    return qobject_cast<QLineEdit*>(w->m_hWnd);
}

QPlainTextEdit* MultiOf(const CWnd* w)
{
    return qobject_cast<QPlainTextEdit*>(w->m_hWnd);
}

// Cuts a multi-line edit's text back to its byte limit after the user typed.
void EnforceMultiLimit(QPlainTextEdit* m)
{
    const UINT limit = m->property(kLimitProperty).toUInt();
    if (!limit) return;
    const QString text = m->toPlainText();
    if (static_cast<UINT>(QStringToGbk(text).GetLength()) <= limit) return;
    const int keep = CharIndexFromGbkOffset(text, static_cast<int>(limit));
    // A double-byte character that would straddle the limit goes as well.
    int chars = keep;
    while (chars > 0 && GbkOffsetFromCharIndex(text, chars) > static_cast<int>(limit)) --chars;
    QTextCursor c(m->document());
    c.setPosition(chars);
    c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    c.removeSelectedText();
}

}  // namespace

void platform_detail::SetLineEditText(QLineEdit* e, const QString& text)
{
    if (e->text() == text) return;
    const bool bAtIt = e->hasFocus();
    if (bAtIt && e->isModified() && !IsInUserInput()) return;
    e->setText(text);
    if (bAtIt && IsFigure(text)) e->selectAll();
}

// --- CEdit

BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    QWidget* w = nullptr;
    if (dwStyle & ES_MULTILINE) {
        auto* m = new CasedPlainTextEdit(dwStyle & (ES_UPPERCASE | ES_LOWERCASE));
        m->setReadOnly(dwStyle & ES_READONLY);
        m->setLineWrapMode((dwStyle & (ES_AUTOHSCROLL | WS_HSCROLL)) ? QPlainTextEdit::NoWrap
                                                                     : QPlainTextEdit::WidgetWidth);
        if (!(dwStyle & WS_VSCROLL)) m->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        if (!(dwStyle & WS_BORDER)) m->setFrameShape(QFrame::NoFrame);
        m->setTabChangesFocus(true);
        QObject::connect(m, &QPlainTextEdit::textChanged, [m]() {
            EnforceMultiLimit(m);
            NotifyOwner(m, EN_CHANGE);
        });
        w = m;
    } else {
        auto* e = new LineEdit;
        e->setValidator(new EditValidator(e, dwStyle));
        if (dwStyle & ES_PASSWORD) {
            e->setEchoMode(QLineEdit::Password);
            e->setProperty(kPasswordProperty, static_cast<int>('*'));
        }
        e->setReadOnly(dwStyle & ES_READONLY);
        e->setFrame((dwStyle & WS_BORDER) != 0);
        const DWORD align = dwStyle & 0x3;
        e->setAlignment(align == ES_CENTER ? Qt::AlignHCenter : align == ES_RIGHT ? Qt::AlignRight : Qt::AlignLeft);
        QObject::connect(e, &QLineEdit::textChanged, [e]() { NotifyOwner(e, EN_CHANGE); });
        w = e;
    }
    return AttachControl(w, dwStyle, rect, pParentWnd, nID);
}

void CEdit::SetLimitText(UINT nMax)
{
    if (QLineEdit* e = LineOf(this)) {
        if (auto* v = const_cast<EditValidator*>(dynamic_cast<const EditValidator*>(e->validator()))) v->m_limit = nMax;
    } else if (QPlainTextEdit* m = MultiOf(this)) {
        m->setProperty(kLimitProperty, nMax);
    }
}

UINT CEdit::GetLimitText() const
{
    if (QLineEdit* e = LineOf(this)) {
        auto* v = dynamic_cast<const EditValidator*>(e->validator());
        return v && v->m_limit ? v->m_limit : 30000;
    }
    if (QPlainTextEdit* m = MultiOf(this)) {
        const UINT limit = m->property(kLimitProperty).toUInt();
        return limit ? limit : 0xFFFFFFFFu;
    }
    return 0;
}

void CEdit::SetSel(int nStartChar, int nEndChar, BOOL)
{
    if (QLineEdit* e = LineOf(this)) {
        const QString text = e->text();
        if (nStartChar < 0) {
            e->deselect();
            return;
        }
        int a = CharIndexFromGbkOffset(text, nStartChar);
        int b = nEndChar < 0 ? static_cast<int>(text.size()) : CharIndexFromGbkOffset(text, nEndChar);
        if (a > b) std::swap(a, b);
        e->setSelection(a, b - a);
    } else if (QPlainTextEdit* m = MultiOf(this)) {
        const QString text = m->toPlainText();
        QTextCursor c = m->textCursor();
        if (nStartChar < 0) {
            c.clearSelection();
        } else {
            // Offsets count "\r\n" as two bytes; the widget holds "\n".
            const QString shown = QString(text).replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
            auto toIndex = [&](int off) {
                const int i = CharIndexFromGbkOffset(shown, off);
                return static_cast<int>(i - shown.left(i).count(QStringLiteral("\r\n")));
            };
            int a = toIndex(nStartChar);
            int b = nEndChar < 0 ? static_cast<int>(text.size()) : toIndex(nEndChar);
            if (a > b) std::swap(a, b);
            c.setPosition(a);
            c.setPosition(b, QTextCursor::KeepAnchor);
        }
        m->setTextCursor(c);
    }
}

void CEdit::GetSel(int& nStartChar, int& nEndChar) const
{
    nStartChar = nEndChar = 0;
    if (QLineEdit* e = LineOf(this)) {
        const QString text = e->text();
        if (e->hasSelectedText()) {
            const int a = e->selectionStart();
            nStartChar = GbkOffsetFromCharIndex(text, a);
            nEndChar = GbkOffsetFromCharIndex(text, a + static_cast<int>(e->selectedText().size()));
        } else {
            nStartChar = nEndChar = GbkOffsetFromCharIndex(text, e->cursorPosition());
        }
    } else if (QPlainTextEdit* m = MultiOf(this)) {
        const QString text = m->toPlainText();
        const QTextCursor c = m->textCursor();
        auto toOffset = [&](int i) {
            const QString before = text.left(i);
            return GbkOffsetFromCharIndex(before, i) + static_cast<int>(before.count(u'\n'));
        };
        nStartChar = toOffset(c.selectionStart());
        nEndChar = toOffset(c.selectionEnd());
    }
}

void CEdit::ReplaceSel(LPCTSTR lpszNewText, BOOL)
{
    QString text = Q(lpszNewText);
    if (QLineEdit* e = LineOf(this)) {
        e->insert(text);
    } else if (QPlainTextEdit* m = MultiOf(this)) {
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        // As typed text, and as a single-line edit's validator does.
        m->textCursor().insertText(CasedInput(GetStyle(), text));
    }
}

void CEdit::Clear()
{
    if (QLineEdit* e = LineOf(this)) {
        if (e->hasSelectedText()) e->del();
    } else if (QPlainTextEdit* m = MultiOf(this)) {
        m->textCursor().removeSelectedText();
    }
}

void CEdit::Copy()
{
    if (QLineEdit* e = LineOf(this)) e->copy();
    else if (QPlainTextEdit* m = MultiOf(this)) m->copy();
}

void CEdit::Cut()
{
    if (QLineEdit* e = LineOf(this)) e->cut();
    else if (QPlainTextEdit* m = MultiOf(this)) m->cut();
}

void CEdit::Paste()
{
    if (!ClipboardHasPasteData()) return;
    if (QLineEdit* e = LineOf(this)) e->paste();
    else if (QPlainTextEdit* m = MultiOf(this)) m->paste();
}

BOOL CEdit::SetReadOnly(BOOL bReadOnly)
{
    if (QLineEdit* e = LineOf(this)) e->setReadOnly(bReadOnly);
    else if (QPlainTextEdit* m = MultiOf(this)) m->setReadOnly(bReadOnly);
    else return FALSE;
    ModifyStyle(bReadOnly ? 0 : ES_READONLY, bReadOnly ? ES_READONLY : 0);
    return TRUE;
}

void CEdit::SetPasswordChar(char ch)
{
    QLineEdit* e = LineOf(this);
    if (!e) return;
    e->setProperty(kPasswordProperty, static_cast<int>(static_cast<unsigned char>(ch)));
    e->setEchoMode(ch ? QLineEdit::Password : QLineEdit::Normal);
    ModifyStyle(ch ? 0 : ES_PASSWORD, ch ? ES_PASSWORD : 0);
}

char CEdit::GetPasswordChar() const
{
    QLineEdit* e = LineOf(this);
    if (!e || e->echoMode() != QLineEdit::Password) return 0;
    return static_cast<char>(e->property(kPasswordProperty).toInt());
}

int CEdit::GetLineCount() const
{
    if (QPlainTextEdit* m = MultiOf(this)) return m->document()->blockCount();
    return m_hWnd ? 1 : 0;
}

BOOL CEdit::GetModify() const
{
    if (QLineEdit* e = LineOf(this)) return e->isModified();
    if (QPlainTextEdit* m = MultiOf(this)) return m->document()->isModified();
    return FALSE;
}

void CEdit::SetModify(BOOL bModified)
{
    if (QLineEdit* e = LineOf(this)) e->setModified(bModified);
    else if (QPlainTextEdit* m = MultiOf(this)) m->document()->setModified(bModified);
}

