// Writes the default formula file "TVORK.ind" from its readable text source:
//   indgen <source.txt> <TVORK.ind>
// The source is UTF-8; names, descriptions and expressions are written as
// GBK like every formula file. A malformed source stops the build with the
// line that is wrong.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "formula/FormulaList.h"
#include "formula/IndicatorDef.h"
#include "platform/CString.h"
#include "platform/File.h"
#include "platform/Gbk.h"

namespace {

CString Gbk(const std::string& utf8)
{
    const std::string gbk = Utf8ToGbk(utf8);
    return CString(gbk.c_str());
}

// Returns the exit code 1, so a caller can report the line and leave main in one statement. Wrong
// usage exits with 2 instead.
int Fail(int nLine, const char* pszWhat)
{
    std::fprintf(stderr, "indgen: line %d: %s\n", nLine, pszWhat);
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: indgen <source.txt> <TVORK.ind>\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "indgen: cannot read %s\n", argv[1]);
        return 1;
    }
    // The finished indicators are owned by defs, the one being read by cur. A null cur means the
    // reader stands between two indicators.
    std::vector<std::unique_ptr<CIndicatorDef>> defs;
    std::unique_ptr<CIndicatorDef> cur;
    std::string text;
    int nLine = 0;
    while (std::getline(in, text)) {
        ++nLine;
        // Drops the carriage return of a source with CRLF line ends, which would otherwise end up
        // in a name or expression.
        if (!text.empty() && text.back() == '\r') text.pop_back();
        // Only a # in the first column starts a comment; further along it is ordinary text.
        if (text.empty() || text[0] == '#') continue;
        std::istringstream ss(text);
        std::string key;
        ss >> key;
        std::string rest;
        std::getline(ss, rest);
        const size_t nStart = rest.find_first_not_of(' ');
        // Strips the blanks after the key but keeps those inside the text, so "desc Moving
        // average" gives "Moving average".
        rest = nStart == std::string::npos ? std::string() : rest.substr(nStart);
        if (key == "indicator") {
            if (cur) return Fail(nLine, "indicator inside an indicator");
            cur = std::make_unique<CIndicatorDef>();
            cur->m_strName = Gbk(rest);
            // Decimals are shown unless a later "decimals" line says otherwise.
            cur->m_bShowDecimals = 1;
            continue;
        }
        // From here on cur is set, which the branches below rely on.
        if (!cur) return Fail(nLine, "outside an indicator");
        std::istringstream args(rest);
        if (key == "end") {
            // The move leaves cur null, which lets the next "indicator" line pass and the check
            // after the loop succeed.
            defs.push_back(std::move(cur));
        } else if (key == "desc") {
            cur->m_strDesc = Gbk(rest);
        } else if (key == "overlay") {
            cur->m_bOverlay = static_cast<BYTE>(std::atoi(rest.c_str()));
        } else if (key == "decimals") {
            cur->m_bShowDecimals = static_cast<BYTE>(std::atoi(rest.c_str()));
        } else if (key == "param") {
            std::string name;
            int nDefault = 0;
            if (!(args >> name >> nDefault)) return Fail(nLine, "param NAME DEFAULT");
            cur->AddParam(Gbk(name), static_cast<short>(nDefault));
        } else if (key == "ref") {
            int nValue = 0;
            std::string flag;
            if (!(args >> nValue)) return Fail(nLine, "ref VALUE [critical]");
            // The flag is optional: when it is missing, the string stays empty and the line is not
            // critical.
            args >> flag;
            auto pRef = std::make_unique<CIndicatorRefLine>();
            pRef->m_nValue = static_cast<short>(nValue);
            pRef->m_bCritical = flag == "critical" ? 1 : 0;
            cur->m_refLines.push_back(std::move(pRef));
        } else if (key == "line") {
            std::string name, expr;
            int nStyle = 0;
            // The expression is read as one word and therefore has to be written without blanks.
            if (!(args >> name >> nStyle >> expr)) return Fail(nLine, "line NAME STYLE EXPRESSION");
            // Counts the UTF-8 bytes before conversion: 255 pass, 256 are refused. A Han character
            // usually counts three here, though it takes two in GBK.
            if (expr.size() >= 256) return Fail(nLine, "an expression holds at most 255 characters");
            cur->AddLine(Gbk(name), Gbk(expr), static_cast<short>(nStyle));
        } else {
            return Fail(nLine, "unknown key");
        }
    }
    if (cur) return Fail(nLine, "an indicator without its end");
    // The list only borrows the indicators, so defs must stay alive until the file is built.
    // Writing starts after the whole source has been read, so a malformed source leaves an
    // existing output file untouched.
    std::vector<const CIndicatorDef*> list;
    for (const auto& p : defs) list.push_back(p.get());
    if (!SaveFileAtomically(CString(argv[2]), MakeIndicatorFile(list))) {
        std::fprintf(stderr, "indgen: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
