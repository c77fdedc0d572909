// What the HTTP client sends of a URL: the path and query as built, only the
// bytes a request line cannot carry escaped, the target apart from the origin.
#include <gtest/gtest.h>

#include <string>

#include "platform/HttpClient.h"

namespace {

TEST(HttpClientTest, OnlyBytesARequestLineCannotCarryAreEscaped)
{
    struct Row
    {
        std::string url;
        std::string sent;
    };
    const Row rows[] = {
        // printable ASCII goes as built: '%', '#', a second '?', '"', '\'
        {"http://h:80/isapidll\\download.dll?Op&a%41#b?c\"d", "http://h:80/isapidll\\download.dll?Op&a%41#b?c\"d"},
        {"http://h/x?a%25b%3Fc", "http://h/x?a%25b%3Fc"},
        // blanks, control bytes, DEL and GBK bytes are escaped
        {"http://h/x?a b", "http://h/x?a%20b"},
        {std::string("http://h/x?\x01\t\r\n\x7F", 16), "http://h/x?%01%09%0D%0A%7F"},
        {"http://h/x?\xD6\xD0\xB9\xFA", "http://h/x?%D6%D0%B9%FA"},
    };
    for (const Row& r : rows) EXPECT_EQ(EncodeUrlBytes(CString(r.url)), r.sent) << r.url;

    std::string all;
    for (int c = 0x21; c <= 0x7E; ++c) all.push_back(static_cast<char>(c));
    EXPECT_EQ(EncodeUrlBytes(CString(all)), all);
}

TEST(HttpClientTest, TargetGoesApartFromTheOrigin)
{
    struct Row
    {
        std::string url;
        std::string origin;
        std::string target;
    };
    const Row rows[] = {
        {"http://h:8080/a/b?x#y?z", "http://h:8080/", "/a/b?x#y?z"},
        {"http://127.0.0.1/isapidll\\download.dll?Op&1", "http://127.0.0.1/", "/isapidll\\download.dll?Op&1"},
        {"http://h", "http://h/", "/"},
        {"http://h?x", "http://h/", "/?x"},
        {"http://h#x", "http://h/", "/#x"},
        {"h/x", "h/", "/x"},
    };
    for (const Row& r : rows) {
        std::string origin, target;
        SplitRequestUrl(r.url, origin, target);
        EXPECT_EQ(origin, r.origin) << r.url;
        EXPECT_EQ(target, r.target) << r.url;
    }
}

}  // namespace
