// The bundle file as the sector package brings it: any bytes as the
// uncompressed bundle (compressed here first) or as the compressed archive
// itself, unpacked into "Group". Nothing may be written outside that folder,
// and the working file must be gone afterwards.
#include "FuzzTarget.h"
#include "data/BundleFile.h"
#include "platform/SystemPath.h"
#include "platform/Zip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    const bool bCompressed = in.Byte() & 1;
    fuzz::Scratch& scratch = fuzz::Scratch::Get();
    scratch.Reset();
    if (bCompressed) {
        scratch.Write("Group.zip", in.Rest());
    } else {
        scratch.Write("plain.bvf", in.Rest());
        try {
            CZip zip("plain.bvf");
            zip.SwapSize("Group.zip");
        } catch (const CZipException&) {
            fuzz::FuzzCheck(false, "compressing a plain file works");
        }
        DeleteFile("plain.bvf");
    }
    CBundleFile bundle;
    bundle.Unpack("Group.zip", "Group");
    for (const std::string& file : scratch.Files())
        fuzz::FuzzCheck(file == "Group.zip" || file.rfind("Group/", 0) == 0, "every file lies in the destination");
    return 0;
}
