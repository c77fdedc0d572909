// Passwords in the settings file. A saved login or proxy password is stored
// encrypted (AES-256-GCM) with a key of 32 random bytes kept in a file of the
// user's own (mode 0600) outside the application folder, so the settings file
// never holds a password in clear and a copy of it alone reveals nothing.
#pragma once

#include "platform/CString.h"
#include "platform/WinTypes.h"

// The key file: $TVORK_KEY_FILE when set, else
// ${XDG_CONFIG_HOME:-$HOME/.config}/tvork/secret.key (a real path).
std::string GetSecretKeyPath();

// The stored form of a secret: "{aes-gcm}" and the base64 of nonce, cipher
// text and tag. The section and key are bound into it, so a value copied to
// another key does not decrypt. FALSE when no key can be had.
BOOL EncryptSecret(const CString& strClear, const char* pszSection, const char* pszKey, CString& strStored);
// FALSE for a value that is not in the stored form, was changed, or was made
// with another key.
BOOL DecryptSecret(const CString& strStored, const char* pszSection, const char* pszKey, CString& strClear);
BOOL IsStoredSecret(const CString& strValue);

// Reads a secret of the settings file; an absent key or a value that does not
// decrypt gives strDefault. A value an earlier version saved in clear is taken
// as it is and stored again encrypted.
CString ReadSecretSetting(const char* pszSection, const char* pszKey, const char* pszDefault, const char* pszFile);
// Writes a secret encrypted (an empty one as an empty value). FALSE when it
// could not be encrypted or written; nothing is written in clear then.
BOOL WriteSecretSetting(const char* pszSection, const char* pszKey, const CString& strClear, const char* pszFile);
