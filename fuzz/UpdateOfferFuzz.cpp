// The new version's description "Update\Update.des" as the main frame's
// offer reads it once the update's files are in place, and the boxes the
// offer shows: one question naming the version whole, then, on Yes, where
// the files are. The description stays as it was and nothing else appears.
//
// Input: the answer and whether the file is there (bit 0: Yes, bit 1: no
// file), then the file's bytes.
#include <cstdio>

#include "FuzzTarget.h"
#include "net/UpdateOffer.h"
#include "platform/MessageBox.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    const uint8_t nFlags = in.Byte();
    const bool bYes = (nFlags & 1) != 0, bFile = (nFlags & 2) == 0;
    const std::string file = in.Rest();
    fuzz::Scratch& scratch = fuzz::Scratch::Get();
    scratch.Reset();
    if (bFile) scratch.Write("Update/Update.des", file);

    std::vector<CString> texts;
    SetMessageBoxHook([&](const CString& text, const CString&, UINT) {
        texts.push_back(text);
        return bYes ? IDYES : IDNO;
    });
    const BOOL bAccepted = OfferUpdate();
    SetMessageBoxHook(nullptr);

    if (!bFile) {
        fuzz::FuzzCheck(!bAccepted && texts.size() == 1 && texts[0] == "打开描述文件失败！", "a missing file is told");
        return 0;
    }
    fuzz::FuzzCheck(bAccepted == bYes, "the user's answer decides");
    fuzz::FuzzCheck(texts.size() == (bYes ? 2u : 1u), "one question, and on Yes one note");
    // The name: its field up to the NUL, whole characters only.
    std::string name = file.substr(0, 100);
    name = name.substr(0, name.find('\0'));
    size_t nWhole = 0;
    while (nWhole < name.size()) {
        const size_t nStep = IsGbkLeadByte(static_cast<unsigned char>(name[nWhole])) ? 2 : 1;
        if (nWhole + nStep > name.size()) break;
        nWhole += nStep;
    }
    fuzz::FuzzCheck(nWhole + 1 >= name.size(), "at most one byte of a cut character is dropped");
    name.resize(nWhole);
    float fVersion = 0;
    if (file.size() >= 104) std::memcpy(&fVersion, file.data() + 100, sizeof fVersion);
    char szVersion[400];
    std::snprintf(szVersion, sizeof szVersion, "%.2f", static_cast<double>(fVersion));
    const std::string question = std::string("“") + name + "”已经有新的版本，\n 版本号：" + szVersion +
                                 "\n 是否进行软件更新？";
    fuzz::FuzzCheck(std::string(texts[0].GetString(), static_cast<size_t>(texts[0].GetLength())) == question,
                    "the question names the version whole");
    if (bYes) fuzz::FuzzCheck(texts[1] == "新版本的文件已下载到Update文件夹，请按其说明安装。", "the note says where");
    fuzz::FuzzCheck(scratch.Read("Update/Update.des") == file, "the description stays");
    fuzz::FuzzCheck(scratch.Files() == std::vector<std::string>{"Update/Update.des"}, "nothing else appears");
    return 0;
}
