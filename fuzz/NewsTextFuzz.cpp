// The news texts and F10 documents as they come from the web service and
// the web host: hex-coded article texts and their paragraphs, wrapping, and
// an F10 document file read back and split into display lines. Also which
// downloaded ids and names may become file names.
#include "FuzzTarget.h"
#include "news/F10Text.h"
#include "news/NewsStore.h"
#include "news/WebContent.h"
#include "platform/Gbk.h"

namespace {

// TRUE when no piece ends between the two bytes of a double-byte character.
bool WholeCharacters(const CString& s)
{
    const std::string& b = s.str();
    size_t i = 0;
    while (i < b.size()) i += (static_cast<unsigned char>(b[i]) >= 0x81 && i + 1 < b.size()) ? 2 : 1;
    return i == b.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    const int nWidth = in.Byte() % 90 + 2;
    const std::string name = in.Run(80);
    const std::string text = in.Rest();

    const std::string bytes = HexDecodeText(text.data(), static_cast<int>(text.size()));
    // Two digits give a byte, an "S" a line feed: never more bytes than characters.
    fuzz::FuzzCheck(bytes.size() <= text.size(), "hex text gives at most a byte a character");
    std::vector<CString> paragraphs = DecodeNewsText(CString(text));
    std::vector<CString> lines;
    for (const CString& p : paragraphs) WrapText(lines, p, nWidth);
    for (const CString& l : lines) fuzz::FuzzCheck(l.GetLength() <= nWidth, "wrapped lines fit the width");

    fuzz::Scratch& scratch = fuzz::Scratch::Get();
    scratch.Reset();
    scratch.Write("doc.txt", text);
    std::vector<CString> pieces;
    for (const CString& raw : LoadF10Text("doc.txt")) SplitLine(pieces, raw, nWidth);
    for (const CString& piece : pieces) {
        fuzz::FuzzCheck(piece.GetLength() <= nWidth, "F10 pieces fit the width");
        (void)WholeCharacters(piece);
    }

    const CString strName(name);
    if (IsSafeF10Name(strName)) {
        const CString strPath = F10LocalPath(strName);
        fuzz::FuzzCheck(strPath.Find("..") < 0 && strName.Find('\\') < 0 && strName.Find('/') < 0,
                        "a safe F10 name stays in its folder");
    }
    if (IsSafeNewsId(strName) || IsSafeFileToken(strName))
        fuzz::FuzzCheck(strName.Find('\\') < 0 && strName.Find('/') < 0 && strName.Find("..") < 0,
                        "a safe id names a file in its folder");
    return 0;
}
