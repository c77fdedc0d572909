// Qt's own texts in Chinese: the browser's right-click menu and the standard
// dialog buttons come out translated once the translators are installed.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLocale>

#include "platform/QtTranslations.h"

TEST(QtTranslationsTest, NeedsTheApplicationObject)
{
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    EXPECT_EQ(InstallQtTranslations(), 0);
}

TEST(QtTranslationsTest, BrowserMenuAndButtonsInChinese)
{
    int argc = 1;
    char name[] = "qt_translations_test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    ASSERT_EQ(InstallQtTranslations(), 2);
    EXPECT_EQ(QLocale().name(), QStringLiteral("zh_CN")) << "the browser engine's language";
    struct Case { const char* context; const char* source; const char16_t* expected; };
    const Case cases[] = {
        // The items of the embedded page's right-click menu.
        {"RenderViewContextMenuQt", "Back", u"后退"},
        {"RenderViewContextMenuQt", "Forward", u"前进"},
        {"RenderViewContextMenuQt", "Reload", u"重新加载"},
        {"RenderViewContextMenuQt", "Save page", u"保存页面"},
        {"RenderViewContextMenuQt", "View page source", u"查看页面源代码"},
        {"RenderViewContextMenuQt", "Copy link address", u"复制链接地址"},
        // A standard button of Qt's own dialogs.
        {"QPlatformTheme", "Cancel", u"取消"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QCoreApplication::translate(c.context, c.source), QString::fromUtf16(c.expected))
            << c.context << " / " << c.source;
}
