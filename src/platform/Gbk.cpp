#include "platform/Gbk.h"

#include <QString>
#include <cerrno>
#include <iconv.h>

namespace {

size_t Utf8SequenceLength(unsigned char c)
{
    if (c >= 0xF0 && c <= 0xF4) return 4;
    if (c >= 0xE0) return c <= 0xEF ? 3 : 1;
    if (c >= 0xC2) return 2;
    return 1;
}

// One converter per thread and direction: iconv descriptors are not shareable.
class Converter
{
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter() { if (m_cd != reinterpret_cast<iconv_t>(-1)) iconv_close(m_cd); }
    bool ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Converts what it can; on an invalid or unmappable sequence skips
    // `skip` input bytes and appends `replacement`.
    std::string run(std::string_view in, const char* replacement, size_t replacementLen, bool utf8Input)
    {
        std::string out;
        if (!ok()) return out;
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        out.reserve(in.size() * 2);
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        char buf[1024];
        while (srcLeft > 0) {
            char* dst = buf;
            size_t dstLeft = sizeof buf;
            size_t r = iconv(m_cd, &src, &srcLeft, &dst, &dstLeft);
            out.append(buf, dst - buf);
            if (r == static_cast<size_t>(-1)) {
                if (errno == E2BIG) continue;
                // EILSEQ or EINVAL (incomplete at the end): replace one
                // character (one byte of GBK, one sequence of UTF-8).
                out.append(replacement, replacementLen);
                size_t skip = utf8Input ? Utf8SequenceLength(static_cast<unsigned char>(*src)) : 1;
                if (skip > srcLeft) skip = srcLeft;
                src += skip;
                srcLeft -= skip;
                iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
            }
        }
        char* dst = buf;
        size_t dstLeft = sizeof buf;
        iconv(m_cd, nullptr, nullptr, &dst, &dstLeft);
        out.append(buf, dst - buf);
        return out;
    }

private:
    iconv_t m_cd;
};

}  // namespace

std::string GbkToUtf8(std::string_view gbk)
{
    thread_local Converter conv("UTF-8", "GBK");
    return conv.run(gbk, "\xEF\xBF\xBD", 3, false);
}

std::string Utf8ToGbk(std::string_view utf8)
{
    // Unmappable characters and malformed bytes both end up as '?'.
    thread_local Converter conv("GBK", "UTF-8");
    return conv.run(utf8, "?", 1, true);
}

QString GbkToQString(std::string_view gbk)
{
    const std::string u = GbkToUtf8(gbk);
    return QString::fromUtf8(u.data(), static_cast<qsizetype>(u.size()));
}

CString QStringToGbk(const QString& s)
{
    const QByteArray u = s.toUtf8();
    return CString(Utf8ToGbk(std::string_view(u.constData(), static_cast<size_t>(u.size()))));
}

QString GbkToQString(const CString& s)
{
    return GbkToQString(std::string_view(s.str()));
}
