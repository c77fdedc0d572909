#include "platform/ControlColors.h"

#include <QWidget>

#include "platform/Wnd.h"

void SetControlColors(CWnd* pControl, COLORREF crText, COLORREF crBack)
{
    QWidget* pWidget = pControl ? pControl->GetSafeHwnd() : nullptr;
    if (!pWidget) return;
    auto hex = [](COLORREF cr) { return QString::asprintf("#%02x%02x%02x", GetRValue(cr), GetGValue(cr), GetBValue(cr)); };
    // A style sheet, because the item views set their own palette again
    // whenever the focus comes or goes.
    pWidget->setStyleSheet(QStringLiteral("QAbstractScrollArea, QAbstractItemView, QTextEdit, QPlainTextEdit, QLineEdit"
                                          " { color: %1; background-color: %2; }")
                               .arg(hex(crText), hex(crBack)));
}
