// The settings file "TVORK.ini" as start-up and the login read it, and what
// they do with the values: the start-up keys (host and keyword lists, proxy
// address, port and stored password, screen and Level-2 settings, the
// trading dates), the login's user, address, lock and stored passwords as the
// session start reads them, the host entries split as the login dialog and
// the connection lamp show them, and the colour scheme the file names.
// Stored passwords are checked both ways: a value saved in clear never stays
// in the file, and a secret written reads back as it was. A damaged file is
// kept as it was and the file read after it is sound.
//
// Input: an option byte, a clear password (run of up to 40 bytes), the file.
#include <cstdlib>

#include "FuzzGui.h"
#include "FuzzTarget.h"
#include "app/StockApp.h"
#include "controls/ColorTable.h"
#include "net/LoginDlg.h"
#include "net/SecretSetting.h"
#include "platform/Profile.h"
#include "platform/SystemPath.h"

namespace {

constexpr char kIni[] = "TVORK.ini";

// After a stored secret was read, the file holds no clear value under its key.
void CheckStoredAsSecret(const char* pszSection, const char* pszKey)
{
    const CString strValue = GetProfileText(pszSection, pszKey, "", kIni);
    fuzz::FuzzCheck(strValue.IsEmpty() || IsStoredSecret(strValue), "no password stays in clear");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    const int nOptions = in.Byte();
    const std::string clear = in.Run(40);
    fuzz::Scratch& scratch = fuzz::Scratch::Get();
    scratch.Reset();
    setenv("TVORK_KEY_FILE", scratch.File("key/secret.key").c_str(), 1);
    const std::string file = in.Rest();
    scratch.Write(kIni, file);
    fuzz::GuiHost(800, 600);
    app_testing::ResetApp();

    // Start-up; a damaged file is kept as it was and mended.
    theApp.InitAppFolder(FALSE);
    theApp.ReadStartupSettings();
    if (FindDamagedProfileLines(file) > 0) {
        fuzz::FuzzCheck(scratch.Read("TVORKBak.ini") == file, "a damaged settings file is kept");
        fuzz::FuzzCheck(theApp.m_loadNotes.size() == 1, "a damaged settings file is told");
    }
    fuzz::FuzzCheck(FindDamagedProfileLines(scratch.Read(kIni)) == 0, "the settings file read is sound");
    fuzz::FuzzCheck(theApp.m_hosts.size() <= 10000 && theApp.m_webNotKeys.size() <= 10000, "lists stay bounded");
    CheckStoredAsSecret("Proxy", "Password");
    CheckStoredAsSecret("System", "InitPassword");

    // The session start with a saved user: the user, the address and, when
    // the user chose to keep it, the stored password.
    theApp.m_strUser = GetProfileText("System", "UserName", "guest", kIni);
    theApp.m_strServer = GetProfileText("System", "Address", "", kIni);
    if (GetPrivateProfileInt("System", "Lock", 0, kIni) || (nOptions & 1)) {
        const CString strInitial = ReadSecretSetting("System", "InitPassword", DEFAULT_INIT_PASSWORD, kIni);
        theApp.m_strPassword = ReadSecretSetting("System", "Password", strInitial, kIni);
        CheckStoredAsSecret("System", "Password");
    }

    // The host entries as the login dialog and the lamp's menu show them.
    for (const CString& strHost : theApp.m_hosts) {
        const CString strName = CLoginDlg::NameOfHost(strHost);
        const CString strAddress = CLoginDlg::AddressOfHost(strHost);
        fuzz::FuzzCheck(strName.GetLength() <= strHost.GetLength(), "a name is part of its entry");
        fuzz::FuzzCheck(strAddress.GetLength() <= strHost.GetLength(), "an address is part of its entry");
    }
    const int nFound = CLoginDlg::FindServerHost(theApp.m_hosts, theApp.m_strServer);
    fuzz::FuzzCheck(nFound >= -1 && nFound < static_cast<int>(theApp.m_hosts.size()), "a host found is in the list");

    // The colour scheme the file names, loaded into the table in use.
    char buffer[100];
    GetPrivateProfileString("User", "Color", DEFAULT_COLOR_SCHEME, buffer, sizeof(buffer), kIni);
    LoadColorScheme(buffer, g_colorTable);

    // A password the user saves reads back as it was, under every key that
    // holds one; a line end cannot be part of a settings value.
    if (clear.find_first_of("\r\n") == std::string::npos && clear.find('\0') == std::string::npos) {
        for (const char* pszKey : {"Password", "InitPassword"}) {
            if (!WriteSecretSetting("System", pszKey, clear.c_str(), kIni)) continue;
            fuzz::FuzzCheck(ReadSecretSetting("System", pszKey, "<none>", kIni) == CString(clear.c_str()),
                            "a saved password reads back");
            CheckStoredAsSecret("System", pszKey);
        }
    }
    unsetenv("TVORK_KEY_FILE");
    return 0;
}
