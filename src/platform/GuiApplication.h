// The program's Qt application object: it delivers every event inside a
// CHandlerScope, so work held back with RunAfterHandlers runs once the
// outermost handler has returned.
#pragma once

#include <QApplication>

class CGuiApplication : public QApplication
{
public:
    CGuiApplication(int& argc, char** argv);
    bool notify(QObject* pReceiver, QEvent* pEvent) override;
};
