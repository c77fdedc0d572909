#include "platform/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int InstallQtTranslations()
{
    QCoreApplication* pApp = QCoreApplication::instance();
    if (!pApp) return 0;
    // The browser engine takes its language (its error pages, the request's
    // accepted language) from the default locale when it starts.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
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
