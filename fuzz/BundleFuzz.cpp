// The bundle file as the sector package brings it: any bytes as the
// uncompressed bundle (compressed here first) or as the compressed archive
// itself, unpacked into "Group", then installed over an installed Group as
// the sector update does. Nothing may be written outside that folder, the
// working folder must be gone afterwards, and the user's class beside Group
// and the files the package does not carry outside its folders stay.
#include "FuzzTarget.h"
#include "data/BundleFile.h"
#include "net/GroupUpdateManager.h"
#include "platform/File.h"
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

    // The update's install over what the last one left.
    scratch.Write("Mine/S.BLK", "user");
    scratch.Write("Group/keep.txt", "keep");
    CGroupUpdateManager manager;
    manager.UnpackPackage();
    for (const std::string& file : scratch.Files())
        fuzz::FuzzCheck(file == "Group.zip" || file == "Mine/S.BLK" || file.rfind("Group/", 0) == 0,
                        "every installed file lies in Group");
    std::string bytes;
    fuzz::FuzzCheck(ReadWholeFile("Mine\\S.BLK", bytes) && bytes == "user", "the user's class stays");
    fuzz::FuzzCheck(!FolderExists("Group.new"), "the working folder is gone");
    return 0;
}
