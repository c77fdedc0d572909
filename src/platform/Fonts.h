// The Windows font families the system names, mapped to installed fonts.
#pragma once

#include <memory>

// Maps, once for the process, 宋体 and 新宋体 to AR PL UMing CN, 楷体_GB2312 to
// AR PL UKai CN, Arial and Times New Roman to Liberation Sans and Liberation
// Serif and System to WenQuanYi Micro Hei, with WenQuanYi Micro Hei behind
// every family for the characters a font lacks. The first font that is drawn
// or measured calls it; the application may call it at start. Needs the GUI
// application object.
void InstallFontSubstitutions();

class QThread;

// Reads the font configuration and the list of installed fonts on a thread
// of its own while the program goes on starting, so that the first font the
// window measures does not wait for them (the list is the process's; the
// first font use waits only for what the thread has not done yet). Made
// after the GUI application object and gone before it: going waits for the
// thread.
class CFontListReader
{
public:
    CFontListReader();
    ~CFontListReader();
    CFontListReader(const CFontListReader&) = delete;
    CFontListReader& operator=(const CFontListReader&) = delete;

private:
    std::unique_ptr<QThread> m_thread;
};
