// Qt's own texts (the browser's right-click menu, the standard buttons of
// its dialogs) in simplified Chinese, as the rest of the program speaks.
#pragma once

// Makes zh_CN the default locale and installs Qt's zh_CN translators
// (qtbase, qtwebengine) from the toolkit's translations folder, whatever the
// system's locale; before the browser engine starts. The program's own texts
// are Chinese already and are not translated. Returns how many catalogues it
// installed (0 when the translations are not on the machine: Qt then shows
// its English). Needs the application object; call once at start.
int InstallQtTranslations();
