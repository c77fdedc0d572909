#include "platform/SingleInstance.h"

#include "platform/SystemPath.h"

#include <QDir>
#include <QStandardPaths>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace {

std::string& FolderSetting()
{
    static std::string folder;
    return folder;
}

// Open lock files of this process by name; the kernel drops the lock when
// the process ends, however it ends.
std::map<std::string, int>& Held()
{
    static std::map<std::string, int> held;
    return held;
}

std::string RuntimeFolder()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) dir = QDir::tempPath();
    return dir.toStdString();
}

// A file name from the lock name: letters, digits, '-', '_' and '.' stay.
std::string FileNameOf(const char* name)
{
    std::string out;
    for (const char* p = name; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        const bool plain = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
                           c == '_' || (c == '.' && p != name);
        if (plain) out += static_cast<char>(c);
        else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out + ".lock";
}

// The lock file opened in the folder, or -1. Readable by all, so that another
// user of a shared folder can open it (read-only) and is refused by the lock.
int OpenLockFile(const std::string& folder, const char* name)
{
    const std::string path = folder + "/" + FileNameOf(name);
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    return fd;
}

}  // namespace

BOOL CreateSingleInstanceLock(const char* name)
{
    if (!name || !*name) return FALSE;
    if (Held().count(name)) return TRUE;
    int fd = -1;
    if (!FolderSetting().empty()) {
        QDir().mkpath(QString::fromStdString(FolderSetting()));
        fd = OpenLockFile(FolderSetting(), name);
    } else {
        // The application folder is what two copies would write over each
        // other; only a folder that holds no lock file and takes none falls
        // back to one copy per user.
        const std::string appFolder = ToRealPath(GetAppFolder());
        if (!appFolder.empty()) fd = OpenLockFile(appFolder, name);
        if (fd < 0) {
            const std::string runtime = RuntimeFolder();
            QDir().mkpath(QString::fromStdString(runtime));
            fd = OpenLockFile(runtime, name);
        }
    }
    if (fd < 0) return FALSE;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return FALSE;
    }
    Held()[name] = fd;
    return TRUE;
}

void ReleaseSingleInstanceLock(const char* name)
{
    if (!name) return;
    auto it = Held().find(name);
    if (it == Held().end()) return;
    ::flock(it->second, LOCK_UN);
    ::close(it->second);
    Held().erase(it);
}

void SetSingleInstanceFolder(const char* utf8Folder)
{
    FolderSetting() = utf8Folder ? utf8Folder : "";
}
