#include "net/UpdateOffer.h"

#include <cstring>

#include "platform/File.h"
#include "platform/MessageBox.h"

namespace {

constexpr char kUpdateDescription[] = "Update\\Update.des";

}  // namespace

BOOL ReadUpdateDescription(const CString& strPath, UpdateDescription& desc)
{
    std::memset(&desc, 0, sizeof desc);
    CFile file;
    if (!file.Open(strPath, CFile::modeRead | CFile::typeBinary)) return FALSE;
    // Read fills the whole record up to the end of the file; a short file
    // leaves the rest zero.
    file.Read(&desc, static_cast<UINT>(sizeof desc));
    return TRUE;
}

CString GetUpdateName(const UpdateDescription& desc)
{
    const int nLength = static_cast<int>(strnlen(desc.szName, sizeof desc.szName));
    int nWhole = 0;
    while (nWhole < nLength) {
        const int nStep = IsGbkLeadByte(static_cast<unsigned char>(desc.szName[nWhole])) ? 2 : 1;
        if (nWhole + nStep > nLength) break;
        nWhole += nStep;
    }
    return CString(desc.szName, nWhole);
}

CString FormatUpdateOffer(const UpdateDescription& desc)
{
    CString strText;
    strText.Format("“%s”已经有新的版本，\n 版本号：%.2f\n 是否进行软件更新？", GetUpdateName(desc).GetString(),
                   static_cast<double>(desc.fVersion));
    return strText;
}

BOOL OfferUpdate()
{
    UpdateDescription desc;
    if (!ReadUpdateDescription(kUpdateDescription, desc)) {
        AfxMessageBox("打开描述文件失败！");
        return FALSE;
    }
    if (MessageBox(FormatUpdateOffer(desc), "TavrinOrlesk证券分析系统", MB_YESNO) != IDYES) return FALSE;
    // A Windows updater cannot run here, and nothing proves where a file
    // fetched over plain HTTP came from: the new version is only announced.
    AfxMessageBox("新版本的文件已下载到Update文件夹，请按其说明安装。");
    return TRUE;
}
