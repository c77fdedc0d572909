// The floor of the start-up timing: the smallest Qt Widgets program with a
// full-screen window. On its first paint it writes "paints=1" to the file
// that $TVORK_STATUS_FILE names, as the program's main view does, and then
// runs until it is ended.
#include <QApplication>
#include <QPaintEvent>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

class CPaintReporter : public QWidget
{
protected:
    void paintEvent(QPaintEvent*) override
    {
        if (m_bReported) return;
        m_bReported = true;
        const char* pszFile = std::getenv("TVORK_STATUS_FILE");
        if (!pszFile || !*pszFile) return;
        // Written beside and renamed, as the program writes its state.
        const std::string tmp = std::string(pszFile) + ".tmp";
        if (FILE* f = std::fopen(tmp.c_str(), "wb")) {
            std::fputs("paints=1\n", f);
            std::fclose(f);
            std::rename(tmp.c_str(), pszFile);
        }
    }

private:
    bool m_bReported = false;
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    CPaintReporter window;
    window.showFullScreen();
    return app.exec();
}
