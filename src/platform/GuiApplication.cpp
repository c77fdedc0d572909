#include "platform/GuiApplication.h"

#include "platform/HandlerScope.h"

CGuiApplication::CGuiApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool CGuiApplication::notify(QObject* pReceiver, QEvent* pEvent)
{
    CHandlerScope scope;
    return QApplication::notify(pReceiver, pEvent);
}
