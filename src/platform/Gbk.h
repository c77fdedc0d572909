// The one place where GBK text meets Unicode: drawing, widgets, Qt, curl and
// file-system paths take Unicode; everything else in the system is GBK bytes.
#pragma once

#include <string>
#include <string_view>

#include "platform/CString.h"

class QString;

// GBK bytes to UTF-8. A byte sequence that is not GBK becomes U+FFFD and the
// conversion goes on with the next byte.
std::string GbkToUtf8(std::string_view gbk);
// UTF-8 to GBK. A character GBK cannot hold becomes '?'; malformed UTF-8 is
// taken byte by byte as U+FFFD, which also becomes '?'.
std::string Utf8ToGbk(std::string_view utf8);

QString GbkToQString(std::string_view gbk);
CString QStringToGbk(const QString& s);

inline std::string GbkToUtf8(const CString& s) { return GbkToUtf8(std::string_view(s.str())); }
QString GbkToQString(const CString& s);
