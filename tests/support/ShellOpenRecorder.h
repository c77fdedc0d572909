// Stands in for the desktop's opener while it lives: keeps every address or
// file handed to it (UTF-8, as the opener gets them) and opens nothing.
#pragma once

#include <string>
#include <vector>

#include "platform/Shell.h"

namespace testsupport {

class ShellOpenRecorder
{
public:
    ShellOpenRecorder() : m_previous(SetShellOpenHook(&Note)) { Opened().clear(); }
    ~ShellOpenRecorder() { SetShellOpenHook(m_previous); }
    ShellOpenRecorder(const ShellOpenRecorder&) = delete;
    ShellOpenRecorder& operator=(const ShellOpenRecorder&) = delete;

    // What was handed over since the recorder was made or last cleared.
    const std::vector<std::string>& Texts() const { return Opened(); }
    void Clear() { Opened().clear(); }

private:
    static std::vector<std::string>& Opened()
    {
        static std::vector<std::string> opened;
        return opened;
    }
    static BOOL Note(const char* pszUtf8)
    {
        Opened().push_back(pszUtf8);
        return TRUE;
    }
    ShellOpenHook m_previous;
};

}  // namespace testsupport
