/*
 * Keeps secrets of a settings file encrypted under a key that lies in a file of its own. Writing
 * gets the key, making it on first use, encrypts with a fresh nonce and stores a prefix and base64
 * text; reading goes the same way back but does not make a key. The section and key names are
 * authenticated with the secret, so both directions must be given the same ones. The crypto
 * functions are reached through one table, loaded on first use, and without it the operations fail
 * instead of falling back to clear text.
 */
#include "net/SecretSetting.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/LoadedLibrary.h"
#include "platform/Profile.h"
#include "platform/Sync.h"

namespace {

constexpr char kPrefix[] = "{aes-gcm}";
// The sizes AES-256-GCM works with here: a 256-bit key, a 96-bit nonce and a 128-bit tag. Stored
// values and key files depend on them, so a change makes the existing ones unreadable.
constexpr size_t kKeySize = 32;
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;

// Held over the whole of GetKey, so that two threads that find no key do not both make one.
// Between processes, the link in CreateKey decides.
CCriticalSection g_keyLock;

// libcrypto is loaded with the first secret read or written, not with the
// program, so a start that reads no stored secret neither maps nor relocates
// it. Without it nothing is encrypted or decrypted (and nothing is stored).
struct CryptoApi
{
    decltype(&RAND_bytes) rand_bytes = nullptr;
    decltype(&EVP_EncodeBlock) encode_block = nullptr;
    decltype(&EVP_DecodeBlock) decode_block = nullptr;
    decltype(&EVP_CIPHER_CTX_new) ctx_new = nullptr;
    decltype(&EVP_CIPHER_CTX_free) ctx_free = nullptr;
    decltype(&EVP_CIPHER_CTX_ctrl) ctx_ctrl = nullptr;
    decltype(&EVP_aes_256_gcm) aes_256_gcm = nullptr;
    decltype(&EVP_CipherInit_ex) cipher_init = nullptr;
    decltype(&EVP_CipherUpdate) cipher_update = nullptr;
    decltype(&EVP_CipherFinal_ex) cipher_final = nullptr;
    bool ok = false;
};

const CryptoApi& Crypto()
{
    // Initialised once, even when several threads come first together. A failed load is kept as
    // well and not tried again before the next start.
    static const CryptoApi api = [] {
        CryptoApi a;
        // The handle is not closed, since the function pointers in the table lead into the
        // library.
        void* lib = dlopen("libcrypto.so.3", RTLD_NOW | RTLD_LOCAL);
        if (!lib) return a;
        bool ok = true;
        BindSymbol(lib, "RAND_bytes", a.rand_bytes, ok);
        BindSymbol(lib, "EVP_EncodeBlock", a.encode_block, ok);
        BindSymbol(lib, "EVP_DecodeBlock", a.decode_block, ok);
        BindSymbol(lib, "EVP_CIPHER_CTX_new", a.ctx_new, ok);
        BindSymbol(lib, "EVP_CIPHER_CTX_free", a.ctx_free, ok);
        BindSymbol(lib, "EVP_CIPHER_CTX_ctrl", a.ctx_ctrl, ok);
        BindSymbol(lib, "EVP_aes_256_gcm", a.aes_256_gcm, ok);
        BindSymbol(lib, "EVP_CipherInit_ex", a.cipher_init, ok);
        BindSymbol(lib, "EVP_CipherUpdate", a.cipher_update, ok);
        BindSymbol(lib, "EVP_CipherFinal_ex", a.cipher_final, ok);
        a.ok = ok;
        return a;
    }();
    return api;
}

// Random bytes from the library's generator; FALSE without it.
BOOL RandomBytes(unsigned char* p, size_t n)
{
    const CryptoApi& c = Crypto();
    return c.ok && c.rand_bytes(p, static_cast<int>(n)) == 1;
}

std::string HomeFolder()
{
    // An empty HOME counts as unset, and the user database is asked instead.
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return std::string();
}

BOOL MakeFolder(const std::string& path)
{
    // Each missing level, private to the user.
    for (size_t i = 1; i <= path.size(); ++i) {
        // Stops at a slash or at the end: "/a/b" makes "/a" and then "/a/b". Starting at 1 keeps
        // the leading slash from giving an empty name. A level that exists already is no failure.
        if (i != path.size() && path[i] != '/') continue;
        std::string part = path.substr(0, i);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return FALSE;
    }
    return TRUE;
}

BOOL ReadKey(const std::string& path, unsigned char* key)
{
    // A symbolic link as the last part of the path is refused. The checks below use the open
    // descriptor, so they apply to the same file that is read.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return FALSE;
    struct stat st{};
    BOOL bOk = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == getuid() &&
               st.st_size == static_cast<off_t>(kKeySize);
    // A key others can read is no longer private to the user.
    if (bOk && (st.st_mode & 077) != 0) bOk = ::fchmod(fd, 0600) == 0;
    if (bOk) bOk = ::read(fd, key, kKeySize) == static_cast<ssize_t>(kKeySize);
    ::close(fd);
    return bOk;
}

// Writes the new key under a temporary name and links it to the real one only when it is complete,
// so a reader does not find half a key at the path. On success the buffer holds the key that is in
// the file, which may be that of another process.
BOOL CreateKey(const std::string& path, unsigned char* key)
{
    size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0 && !MakeFolder(path.substr(0, slash))) return FALSE;
    if (!RandomBytes(key, kKeySize)) return FALSE;
    const std::string temp = path + ".new";
    ::unlink(temp.c_str());
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return FALSE;
    // Flushed to disk before the link, so that a crash does not leave the final name on a file
    // whose bytes were not written.
    BOOL bOk = ::write(fd, key, kKeySize) == static_cast<ssize_t>(kKeySize) && ::fsync(fd) == 0;
    ::close(fd);
    // A key another process made meanwhile wins: link fails when one exists.
    if (bOk && ::link(temp.c_str(), path.c_str()) != 0) bOk = errno == EEXIST && ReadKey(path, key);
    ::unlink(temp.c_str());
    return bOk;
}

// The key, made on first use. With bCreate FALSE a missing key is not made.
BOOL GetKey(unsigned char* key, BOOL bCreate)
{
    CSingleLock lock(&g_keyLock, TRUE);
    const std::string path = GetSecretKeyPath();
    if (path.empty()) return FALSE;
    if (ReadKey(path, key)) return TRUE;
    // Decryption ends here: a new key could not open a value made with the old one.
    if (!bCreate) return FALSE;
    struct stat st{};
    // A damaged key file cannot decrypt anything any more: it is replaced.
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == getuid()) ::unlink(path.c_str());
    return CreateKey(path, key);
}

// The data authenticated with a secret but not stored. Section "Login" and key "Password" give
// "TVORK.ini", "login" and "password" with a zero byte between them. The zeros keep "ab" and "c"
// apart from "a" and "bc", and lower case lets names written in another case still match. Any
// change here makes stored values fail to decrypt.
std::string Associated(const char* pszSection, const char* pszKey)
{
    std::string aad = "TVORK.ini";
    aad.push_back('\0');
    for (const char* p = pszSection ? pszSection : ""; *p; ++p) aad.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(*p))));
    aad.push_back('\0');
    for (const char* p = pszKey ? pszKey : ""; *p; ++p) aad.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(*p))));
    return aad;
}

std::string Base64Encode(const std::vector<unsigned char>& bytes)
{
    const CryptoApi& c = Crypto();
    if (!c.ok) return std::string();
    // Four characters for each three bytes begun, and one for the zero that EVP_EncodeBlock adds,
    // which the resize below drops. A secret of 5 characters has a blob of 12 + 5 + 16 = 33 bytes
    // and takes 44 characters and the zero.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int n = c.encode_block(reinterpret_cast<unsigned char*>(out.data()), bytes.data(), static_cast<int>(bytes.size()));
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
}

BOOL Base64Decode(const std::string& text, std::vector<unsigned char>& bytes)
{
    const CryptoApi& c = Crypto();
    if (!c.ok || text.empty() || text.size() % 4 != 0) return FALSE;
    bytes.assign(text.size() / 4 * 3, 0);
    int n = c.decode_block(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0) return FALSE;
    // EVP_DecodeBlock counts padding as zero bytes, so these are taken off. A blob of 34 bytes is
    // 48 characters ending in "==": 36 bytes come back, and 36 - 2 = 34.
    size_t pad = 0;
    if (text[text.size() - 1] == '=') ++pad;
    if (text[text.size() - 2] == '=') ++pad;
    bytes.resize(static_cast<size_t>(n) - pad);
    return TRUE;
}

// One routine for both directions; out needs room for nIn bytes. The tag is written when
// encrypting and read when decrypting.
BOOL Crypt(BOOL bEncrypt, const unsigned char* key, const unsigned char* nonce, const std::string& aad,
           const unsigned char* in, size_t nIn, unsigned char* out, unsigned char* tag)
{
    const CryptoApi& c = Crypto();
    if (!c.ok) return FALSE;
    EVP_CIPHER_CTX* ctx = c.ctx_new();
    if (!ctx) return FALSE;
    int len = 0;
    // The order matters: first the cipher, then the nonce length, then key and nonce, which are
    // read by that length. The update without an output buffer feeds the associated data and has
    // to come before the text.
    BOOL bOk = c.cipher_init(ctx, c.aes_256_gcm(), nullptr, nullptr, nullptr, bEncrypt) == 1 &&
               c.ctx_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kNonceSize), nullptr) == 1 &&
               c.cipher_init(ctx, nullptr, nullptr, key, nonce, bEncrypt) == 1 &&
               c.cipher_update(ctx, nullptr, &len, reinterpret_cast<const unsigned char*>(aad.data()),
                               static_cast<int>(aad.size())) == 1 &&
               (nIn == 0 || c.cipher_update(ctx, out, &len, in, static_cast<int>(nIn)) == 1);
    // The expected tag must be set before the final call, which compares it.
    if (bOk && !bEncrypt) bOk = c.ctx_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagSize), tag) == 1;
    // When decrypting, out is already filled before this check, so after a FALSE the caller must
    // not use it.
    if (bOk) bOk = c.cipher_final(ctx, out + nIn, &len) == 1;
    // The tag exists only after the final call.
    if (bOk && bEncrypt) bOk = c.ctx_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagSize), tag) == 1;
    c.ctx_free(ctx);
    return bOk;
}

}  // namespace

// An override is taken as it stands, while XDG_CONFIG_HOME counts only as an absolute path. An
// empty result means that no place was found, and GetKey then fails.
std::string GetSecretKeyPath()
{
    if (const char* file = std::getenv("TVORK_KEY_FILE"); file && *file) return file;
    std::string base;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/') base = config;
    else if (std::string home = HomeFolder(); !home.empty()) base = home + "/.config";
    else return std::string();
    return base + "/tvork/secret.key";
}

BOOL IsStoredSecret(const CString& strValue)
{
    // sizeof counts the terminating zero, hence the - 1: 9 characters are compared. Only the
    // prefix is looked at, not whether the rest decrypts.
    return strValue.Left(static_cast<int>(sizeof(kPrefix) - 1)) == kPrefix;
}

BOOL EncryptSecret(const CString& strClear, const char* pszSection, const char* pszKey, CString& strStored)
{
    unsigned char key[kKeySize];
    if (!GetKey(key, TRUE)) return FALSE;
    const size_t n = static_cast<size_t>(strClear.GetLength());
    // Layout of the blob: nonce, cipher text as long as the clear text, tag. DecryptSecret cuts it
    // at the same places.
    std::vector<unsigned char> blob(kNonceSize + n + kTagSize);
    // A new nonce for each encryption: GCM loses its protection when one is used twice with the
    // same key. The same password therefore gives a different text each time.
    BOOL bOk = RandomBytes(blob.data(), kNonceSize) &&
               Crypt(TRUE, key, blob.data(), Associated(pszSection, pszKey),
                     reinterpret_cast<const unsigned char*>(static_cast<const char*>(strClear)), n,
                     blob.data() + kNonceSize, blob.data() + kNonceSize + n);
    // Wiped on success and failure alike; unlike a plain memset, this call is not optimised away.
    explicit_bzero(key, sizeof(key));
    if (!bOk) return FALSE;
    strStored = CString(kPrefix) + CString(Base64Encode(blob).c_str());
    return TRUE;
}

BOOL DecryptSecret(const CString& strStored, const char* pszSection, const char* pszKey, CString& strClear)
{
    if (!IsStoredSecret(strStored)) return FALSE;
    std::vector<unsigned char> blob;
    const std::string text(static_cast<const char*>(strStored) + sizeof(kPrefix) - 1);
    // At least 12 + 16 = 28 bytes, or the subtraction for n would wrap around. Exactly 28 is an
    // empty secret.
    if (!Base64Decode(text, blob) || blob.size() < kNonceSize + kTagSize) return FALSE;
    unsigned char key[kKeySize];
    if (!GetKey(key, FALSE)) return FALSE;
    const size_t n = blob.size() - kNonceSize - kTagSize;
    // The extra bytes keep the buffer from being empty when n is 0.
    std::vector<unsigned char> clear(n + 16);
    BOOL bOk = Crypt(FALSE, key, blob.data(), Associated(pszSection, pszKey), blob.data() + kNonceSize, n,
                     clear.data(), blob.data() + kNonceSize + n);
    explicit_bzero(key, sizeof(key));
    // Set only once the tag has matched; otherwise strClear keeps what it held.
    if (bOk) strClear = CString(reinterpret_cast<const char*>(clear.data()), static_cast<int>(n));
    explicit_bzero(clear.data(), clear.size());
    return bOk;
}

CString ReadSecretSetting(const char* pszSection, const char* pszKey, const char* pszDefault, const char* pszFile)
{
    // Presence is told apart from an empty value by two different defaults.
    const CString strValue = GetProfileText(pszSection, pszKey, "\x01", pszFile);
    if (strValue == "\x01") return pszDefault ? pszDefault : "";
    // A key present with an empty value is an empty secret, not a missing one, so the default does
    // not replace it.
    if (strValue.IsEmpty()) return strValue;
    CString strClear;
    if (IsStoredSecret(strValue)) return DecryptSecret(strValue, pszSection, pszKey, strClear) ? strClear : CString(pszDefault ? pszDefault : "");
    // Saved in clear by an earlier version: taken, and stored again safely.
    if (!WriteSecretSetting(pszSection, pszKey, strValue, pszFile))
        WritePrivateProfileString(pszSection, pszKey, nullptr, pszFile);
    // The caller gets the value even when it could not be stored encrypted; its clear entry has
    // then been removed from the file.
    return strValue;
}

BOOL WriteSecretSetting(const char* pszSection, const char* pszKey, const CString& strClear, const char* pszFile)
{
    CString strStored;
    // An empty secret skips encryption and needs no key; strStored is still empty and is written
    // so. On failure the return comes before the write, so the old entry stays as it was.
    if (!strClear.IsEmpty() && !EncryptSecret(strClear, pszSection, pszKey, strStored)) return FALSE;
    return WritePrivateProfileString(pszSection, pszKey, strStored, pszFile);
}
