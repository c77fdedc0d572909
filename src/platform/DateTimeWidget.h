// The widget behind the date picker (CDateTimeCtrl): a Qt date edit whose
// typed digits it takes itself, section by section. They go into the section
// that is highlighted, show as they are typed, and the date they make becomes
// the field's only once it is whole - on Enter, Tab, leaving the field, or
// when the dialog asks - so no half-typed year, no 31 April and no day past
// the range is ever read back as another date. Inside the platform only.
#pragma once

#include <QDateTimeEdit>
#include <utility>
#include <vector>

class CString;

namespace platform_detail {

class DateTimeWidget : public QDateTimeEdit
{
public:
    explicit DateTimeWidget(const QDateTime& dt);

    // The shown format in Qt's letters. One with a piece other than a number
    // (a month name, a two-digit year, AM/PM) keeps the date edit's typing.
    void SetShownFormat(const QString& fmt);
    // What was typed and not yet taken is forgotten: the field shows its date.
    void DropTyping();
    // The typed date becomes the field's date when it is whole; otherwise,
    // with bTell, the user is told and the section at fault is highlighted.
    bool Finish(bool bTell);
    // Whether the field shows something typed and not yet taken.
    bool HasTyping() const { return m_bTyped || !m_strDigits.isEmpty(); }

protected:
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    StepEnabled stepEnabled() const override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    enum class Part { Literal, Year, Month, Day, Hour, Minute, Second };
    enum class Fault { None, Invalid, Range };
    // One piece of the shown format: a number or the text between numbers.
    struct Piece
    {
        Part part = Part::Literal;
        int nWidth = 0;   // digits shown at least (zero-padded); 0 for none
        QString strText;  // a literal's text
    };

    static std::vector<Piece> ParseFormat(const QString& fmt);
    static int MaxDigits(Part p) { return p == Part::Year ? 4 : 2; }
    static int Lowest(Part p) { return p == Part::Year || p == Part::Month || p == Part::Day ? 1 : 0; }
    static int Highest(Part p);

    bool Owned() const { return !m_sections.empty(); }
    Part PartOf(int nSection) const { return m_pieces[m_sections[nSection]].part; }
    bool Shows(Part part) const;
    int SectionOf(Part part) const;
    std::vector<int> ValuesOf(const QDateTime& dt) const;
    int ValueOf(const std::vector<int>& values, Part part, int nDefault) const;
    // The date the sections make, and what keeps them from being one.
    Fault Check(QDateTime& dt, int& nFault) const;
    // The date made the field's; the typing is over.
    void Take(const QDateTime& dt);
    CString FaultMessage(Fault fault) const;
    // The text of section n (the digits typed in place of the value of the
    // section nTyping), of all the sections, and where section n lies.
    QString SectionText(int n, const std::vector<int>& values, int nTyping) const;
    QString TextOf(const std::vector<int>& values, int nTyping) const;
    QString Text() const { return TextOf(m_values, m_strDigits.isEmpty() ? -1 : m_nSection); }
    std::pair<int, int> Span(int nSection) const;
    int SectionAt(int pos) const;
    // The text and the highlighted section on the screen.
    void Render();
    void EndDigits();
    void Move(int step);
    void MoveTo(int nSection);
    void TypeChar(QChar c);
    void OpeningCalendar();

    std::vector<Piece> m_pieces;
    std::vector<int> m_sections;  // the pieces that are numbers, in order
    std::vector<int> m_values;    // each section's number as shown
    int m_nSection = 0;           // the section highlighted, which takes the digits
    QString m_strDigits;          // digits typed into it so far
    bool m_bTyped = false;        // something typed that is not yet the field's date
    bool m_bAdvanced = false;     // the section was reached by the one before filling up
    bool m_bCalendarHooked = false;
};

}  // namespace platform_detail
