#include "platform/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

int InstallQtTranslations()
{
    QCoreApplication* pApp = QCoreApplication::instance();
    if (!pApp) return 0;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    int nInstalled = 0;
    for (const char* catalogue : {"qtbase_zh_CN", "qtwebengine_zh_CN"}) {
        // Owned by the application object, so they live as long as it does.
        auto* pTranslator = new QTranslator(pApp);
        if (pTranslator->load(QString::fromLatin1(catalogue), folder) &&
            QCoreApplication::installTranslator(pTranslator)) {
            ++nInstalled;
        } else {
            delete pTranslator;
        }
    }
    return nInstalled;
}
