// A window of a class compiled without type information, as the browser
// engine's windows and items are: the build compiles this file with
// -fno-rtti.
#include "ForeignWindow.h"

#include <QEvent>
#include <QWindow>

namespace {

class ForeignWindow : public QWindow
{
public:
    explicit ForeignWindow(int* pnKeys) : m_pnKeys(pnKeys) {}

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress) ++*m_pnKeys;
        return QWindow::event(e);
    }

private:
    int* m_pnKeys;
};

}  // namespace

QObject* NewForeignWindow(int* pnKeys)
{
    return new ForeignWindow(pnKeys);
}

void DeleteForeignWindow(QObject* pWindow)
{
    delete pWindow;
}
