// Saved passwords never stand in clear in the settings file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>

#include "TestSupport.h"
#include "net/SecretSetting.h"
#include "platform/Profile.h"
#include "platform/SystemPath.h"

namespace {

using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

// Runs the saved-password functions against a settings file and a key file in a temporary
// directory of each test's own. SetUp points TVORK_KEY_FILE at the key path and the application
// folder at the directory, so both have to be set before a test reads or writes a setting. The
// tests then compare what the functions return with the raw text in TVORK.ini and the state of the
// key file.
class SecretSetting : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_key = m_dir.path() + "/cfg/tvork/secret.key";
        setenv("TVORK_KEY_FILE", m_key.c_str(), 1);
        SetAppFolder(CString(m_dir.path().c_str()));
    }
    // The environment belongs to the whole process, so the key path is taken out again before
    // other tests run.
    void TearDown() override { unsetenv("TVORK_KEY_FILE"); }
    std::string Ini() const { return ReadFileBytes(m_dir.file("TVORK.ini")); }

    testsupport::TempDir m_dir;
    std::string m_key;
};

TEST_F(SecretSetting, StoresEncryptedAndReadsBack)
{
    // The values cover digits, text outside ASCII, and blanks with the = sign that also separates
    // key and value in the file.
    for (const char* secret : {"629", "密码abc", "a much longer pass phrase with spaces and = signs"}) {
        ASSERT_TRUE(WriteSecretSetting("System", "Password", secret, "TVORK.ini"));
        EXPECT_EQ(Ini().find(secret), std::string::npos) << "the file holds no clear text";
        EXPECT_TRUE(IsStoredSecret(GetProfileText("System", "Password", "", "TVORK.ini")));
        // The default "x" equals none of the secrets, so a failed decryption could not pass for a
        // success.
        EXPECT_EQ(ReadSecretSetting("System", "Password", "x", "TVORK.ini"), secret);
    }
    struct stat st{};
    ASSERT_EQ(::stat(m_key.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "the key is the user's alone";
    EXPECT_EQ(st.st_size, 32);
}

TEST_F(SecretSetting, EmptyAndAbsentValues)
{
    EXPECT_EQ(ReadSecretSetting("System", "Password", "dflt", "TVORK.ini"), "dflt");
    // A stored empty password is a value of its own: it reads back empty, not as the default that
    // an absent key gives.
    ASSERT_TRUE(WriteSecretSetting("System", "Password", "", "TVORK.ini"));
    EXPECT_EQ(ReadSecretSetting("System", "Password", "dflt", "TVORK.ini"), "");
}

TEST_F(SecretSetting, AClearValueOfAnEarlierVersionIsTakenAndStoredAgainEncrypted)
{
    WriteFileBytes(m_dir.file("TVORK.ini"), "[Proxy]\r\nPassword=oldclear\r\n");
    // The first read returns the clear value and rewrites the file as a side effect; the second
    // read then has to decrypt.
    EXPECT_EQ(ReadSecretSetting("Proxy", "Password", "", "TVORK.ini"), "oldclear");
    EXPECT_EQ(Ini().find("oldclear"), std::string::npos);
    EXPECT_EQ(ReadSecretSetting("Proxy", "Password", "", "TVORK.ini"), "oldclear");
}

TEST_F(SecretSetting, ChangedCopiedOrForeignValuesDoNotDecrypt)
{
    ASSERT_TRUE(WriteSecretSetting("System", "Password", "secret1", "TVORK.ini"));
    const CString stored = GetProfileText("System", "Password", "", "TVORK.ini");
    CString clear;
    // The same stored text fails once the section name differs from the one it was written under.
    EXPECT_FALSE(DecryptSecret(stored, "Proxy", "Password", clear)) << "bound to its key";
    CString changed = stored;
    const int n = changed.GetLength() - 3;
    // Picking B where an A already stands guarantees that the character really changes.
    changed.SetAt(n, changed[n] == 'A' ? 'B' : 'A');
    EXPECT_FALSE(DecryptSecret(changed, "System", "Password", clear));
    EXPECT_FALSE(DecryptSecret("{aes-gcm}!!!!", "System", "Password", clear));
    EXPECT_FALSE(DecryptSecret("{aes-gcm}", "System", "Password", clear));
    // Another key: the value is worth nothing, the default comes back.
    ::unlink(m_key.c_str());
    // With the key file gone, the read falls back to the default instead of returning damaged
    // text.
    EXPECT_EQ(ReadSecretSetting("System", "Password", "dflt", "TVORK.ini"), "dflt");
}

TEST_F(SecretSetting, AKeyFileOthersCanReadIsMadePrivate)
{
    ASSERT_TRUE(WriteSecretSetting("System", "Password", "x1", "TVORK.ini"));
    ::chmod(m_key.c_str(), 0644);
    // Reading works with the 0644 key file and narrows its mode to 0600 on the way.
    EXPECT_EQ(ReadSecretSetting("System", "Password", "", "TVORK.ini"), "x1");
    struct stat st{};
    ASSERT_EQ(::stat(m_key.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

}  // namespace
