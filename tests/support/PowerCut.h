// What a power cut may leave on the disk while the program saves: the disk
// steps of the save (platform_testing::RecordDiskSteps) replayed on a model
// of the file system that keeps only what was made durable.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/File.h"

namespace testsupport {

// A folder tree: the files (path below the root, '/' between names -> bytes)
// and the folders.
struct DiskTree
{
    std::map<std::string, std::string> files;
    std::set<std::string> folders;
    bool operator<(const DiskTree& o) const
    {
        return files != o.files ? files < o.files : folders < o.folders;
    }
    bool operator==(const DiskTree& o) const { return files == o.files && folders == o.folders; }
};

// The tree below a real folder (links and other entries are not read).
DiskTree ReadDiskTree(const std::string& root);
// Makes the real folder hold exactly the tree.
void WriteDiskTree(const std::string& root, const DiskTree& tree);

// The trees a power cut during the steps may leave below root, from
// `before` (all of it on the disk when the steps began): what a file's sync
// or its folder's sync made durable stays; bytes written since a file's last
// sync are lost, torn (cut short, or the rest zeros) or kept; an entry made,
// renamed, linked or removed since its folder's last sync is as it was or as
// any of its changes left it, and what lay in a folder whose entry was lost
// is gone with it. `after` holds those of a cut once every step was taken
// (the save had returned), `during` those of a cut before. A save's
// temporary files of this process are left out: the next start's sweep
// removes them before anything reads them, and so are the folders (paths
// below root) of passedOver with all they hold: a scratch folder the next
// start removes or makes anew before anything reads it.
struct PowerCutStates
{
    std::set<DiskTree> during;
    std::set<DiskTree> after;
};
PowerCutStates PowerCutStatesOf(const std::string& root, const DiskTree& before,
                                const std::vector<platform_testing::DiskStep>& steps,
                                const std::vector<std::string>& passedOver = {});

// Records the disk steps while it lives.
class DiskStepRecorder
{
public:
    DiskStepRecorder() { platform_testing::RecordDiskSteps(&m_steps); }
    ~DiskStepRecorder() { platform_testing::StopRecordingDiskSteps(); }
    DiskStepRecorder(const DiskStepRecorder&) = delete;
    DiskStepRecorder& operator=(const DiskStepRecorder&) = delete;
    // The steps so far; recording stops.
    std::vector<platform_testing::DiskStep> Take()
    {
        platform_testing::StopRecordingDiskSteps();
        return std::move(m_steps);
    }

private:
    std::vector<platform_testing::DiskStep> m_steps;
};

}  // namespace testsupport
