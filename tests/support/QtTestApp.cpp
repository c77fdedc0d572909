#include "QtTestApp.h"

#include <QApplication>
#include <cstdlib>

#include "platform/GuiApplication.h"

namespace testsupport {

void EnsureQtApp(const char* pszName)
{
    if (QCoreApplication::instance()) return;
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[64];
    std::snprintf(name, sizeof(name), "%s", pszName);
    static char* argv[] = {name, nullptr};
    // Windows whose deletion is still pending when the tests end must not
    // meet an application torn down among the statics: never deleted. The
    // program's own application object, so a block freed under its own
    // handler waits for the handler as it does in the program.
    new CGuiApplication(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
}

}  // namespace testsupport
