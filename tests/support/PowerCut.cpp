/*
 * Replays recorded disk steps on a model where a file has durable and current bytes, and a path
 * has one value on the disk and one as the program sees it. Before the first step and after each
 * one, the model lists the trees a cut could leave, combining the possible values of unsynced
 * entries with the possible bytes of the files they lead to. The steps must come in recorded
 * order, since each builds on the entries and inodes left by the earlier ones. Two further
 * functions read a real folder into a tree and make a folder match one.
 */
#include "PowerCut.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;
using platform_testing::DiskStep;

namespace testsupport {

namespace {

void ReadBelow(const fs::path& root, const fs::path& folder, DiskTree& tree)
{
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
        const std::string rel = fs::relative(e.path(), root).generic_string();
        // Tested first because is_directory() and is_regular_file() follow links, and a linked
        // folder could lead outside the root or round in a circle.
        if (e.is_symlink()) continue;
        if (e.is_directory()) {
            tree.folders.insert(rel);
            ReadBelow(root, e.path(), tree);
        } else if (e.is_regular_file()) {
            std::ifstream in(e.path(), std::ios::binary);
            tree.files[rel] = std::string(std::istreambuf_iterator<char>(in), {});
        }
    }
}

// A value an entry holds: a file's inode, a folder, or nothing.
constexpr int kNone = -1;
// Both markers are negative, so a value of 0 or more is an index into m_inodes.
constexpr int kFolder = -2;

// Bytes belong to the inode and not to the path, so a rename or a link passes on an index and
// copies nothing. Only a sync brings durable up to current.
struct Inode
{
    std::string durable;
    std::string current;
};

std::string ParentOf(const std::string& rel)
{
    // "a/b/c" gives "a/b". A name without a slash gives the empty string, which is also how
    // Below() writes the root, so a sync of the root finds its direct entries.
    const size_t slash = rel.rfind('/');
    return slash == std::string::npos ? std::string() : rel.substr(0, slash);
}

// A save's temporary file of this process, "<target>.<pid>.<n>.<8 hex>.tmp":
// the next start removes it before anything reads it.
bool IsOwnSaveFile(const std::string& rel)
{
    const std::string self = "." + std::to_string(getpid()) + ".";
    if (rel.size() < 4 || rel.compare(rel.size() - 4, 4, ".tmp") != 0) return false;
    // The pid must stand in the last name of the path: a folder with the pid in its name does not
    // make the files below it temporary.
    const size_t at = rel.rfind(self);
    return at != std::string::npos && rel.find('/', at) == std::string::npos;
}

// What a file's bytes may be after the cut: the durable ones, the current
// ones, and for bytes added past the durable ones, a part of them (cut at
// half way, short of the last byte, short of the last three) or that part
// and zeros where the rest was.
std::vector<std::string> ContentsAfterCut(const Inode& inode)
{
    std::vector<std::string> out = {inode.durable};
    if (inode.current == inode.durable) return out;
    out.push_back(inode.current);
    const std::string& d = inode.durable;
    const std::string& c = inode.current;
    // Only a pure append is torn; any other change gives the old bytes or the new ones.
    if (c.size() > d.size() && c.compare(0, d.size(), d) == 0) {
        const size_t n = c.size() - d.size();
        // With "AB" durable and "ABCDEFGH" current, n is 6 and the cuts fall at 5, 7 and 5. That
        // adds "ABCDE" and "ABCDEFG", each also filled with zeros to 8 bytes, and the repeated cut
        // is dropped below. With a single byte added, no cut lies between the two sizes and
        // nothing is added.
        for (size_t cut : {d.size() + n / 2, c.size() - 1, c.size() >= 3 ? c.size() - 3 : c.size()}) {
            if (cut <= d.size() || cut >= c.size()) continue;
            out.push_back(c.substr(0, cut));
            out.push_back(c.substr(0, cut) + std::string(c.size() - cut, '\0'));
        }
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// Take() applies one step and StatesNow() lists the outcomes without changing the model. m_inodes
// only grows, so the indices held in m_disk, m_now and m_pending stay valid even after a file's
// last name is gone.
class DiskModel
{
public:
    DiskModel(const std::string& root, const DiskTree& before, const std::vector<std::string>& passedOver)
        : m_root(root), m_passedOver(passedOver)
    {
        for (const std::string& folder : before.folders) m_disk[folder] = m_now[folder] = kFolder;
        for (const auto& [path, bytes] : before.files) {
            m_inodes.push_back({bytes, bytes});
            m_disk[path] = m_now[path] = static_cast<int>(m_inodes.size()) - 1;
        }
    }

    void Take(const DiskStep& step)
    {
        // Handled ahead of the path test, since it acts on the whole model whatever path the step
        // carries.
        if (step.kind == DiskStep::SyncAll) {
            // The whole file system: every file's bytes and every entry.
            for (Inode& inode : m_inodes) inode.durable = inode.current;
            for (const auto& [entry, values] : m_pending) m_disk[entry] = Now(entry);
            m_pending.clear();
            return;
        }
        std::string path;
        if (!Below(step.path, path)) return;
        switch (step.kind) {
        case DiskStep::Create:
            // A new inode even where the path already had one: the old bytes must remain reachable
            // through the entry on the disk. Its durable bytes are empty, so a cut may leave the
            // new name with an empty file.
            m_inodes.push_back({});
            Set(path, static_cast<int>(m_inodes.size()) - 1);
            break;
        case DiskStep::Write: {
            const int n = Now(path);
            if (n < 0) break;
            std::string& c = m_inodes[n].current;
            const size_t end = static_cast<size_t>(step.nAt) + step.bytes.size();
            // A write beyond the end fills the gap with zeros: 2 bytes at offset 5 of a 3-byte
            // file make it 7 bytes long, with zeros at 3 and 4.
            if (c.size() < end) c.resize(end, '\0');
            c.replace(static_cast<size_t>(step.nAt), step.bytes.size(), step.bytes);
            break;
        }
        case DiskStep::Truncate: {
            const int n = Now(path);
            if (n >= 0) m_inodes[n].current.resize(static_cast<size_t>(step.nAt), '\0');
            break;
        }
        case DiskStep::SyncFile: {
            const int n = Now(path);
            // This settles the bytes only. The entry of a new file stays pending until its folder
            // is synced, so the file may still vanish.
            if (n >= 0) m_inodes[n].durable = m_inodes[n].current;
            break;
        }
        case DiskStep::SyncFolder:
            for (auto it = m_pending.begin(); it != m_pending.end();) {
                // Only direct entries of the folder become durable; those in deeper folders wait
                // for a sync of their own parent.
                if (ParentOf(it->first) == path) {
                    m_disk[it->first] = Now(it->first);
                    it = m_pending.erase(it);
                } else {
                    ++it;
                }
            }
            break;
        case DiskStep::Rename:
        case DiskStep::Link: {
            std::string to;
            if (!Below(step.to, to)) break;
            const int n = Now(path);
            // The two names become pending separately, so a cut after a rename may leave the old
            // name, the new one, both or neither.
            Set(to, n);
            if (step.kind == DiskStep::Rename) Set(path, kNone);
            break;
        }
        case DiskStep::Unlink: Set(path, kNone); break;
        case DiskStep::MakeFolder: Set(path, kFolder); break;
        case DiskStep::SyncAll: break;
        }
    }

    // Every tree a cut now may leave.
    void StatesNow(std::set<DiskTree>& out) const
    {
        std::vector<std::pair<std::string, std::vector<int>>> open;
        size_t nCombos = 1;
        for (const auto& [path, values] : m_pending) {
            if (IsOwnSaveFile(path) || IsPassedOver(path)) continue;
            // The entry may hold any value it took since the last sync, or the one on the disk:
            // inode 0 replaced by inode 3 gives the choices 0 and 3.
            std::vector<int> choices = values;
            choices.push_back(Disk(path));
            std::sort(choices.begin(), choices.end());
            choices.erase(std::unique(choices.begin(), choices.end()), choices.end());
            if (choices.size() < 2) continue;
            nCombos *= choices.size();
            // Checked after each factor, which stops the product long before it could overflow.
            if (nCombos > (1u << 16)) throw std::runtime_error("too many states of a power cut to try");
            open.emplace_back(path, std::move(choices));
        }
        std::vector<size_t> pick(open.size(), 0);
        for (;;) {
            std::map<std::string, int> entries = m_disk;
            for (size_t i = 0; i < open.size(); ++i) entries[open[i].first] = open[i].second[pick[i]];
            AddTrees(entries, out);
            // Counts like an odometer with the first entry turning fastest: 2 and 3 choices give 6
            // rounds. A digit that reaches its end returns to 0 and carries; when all have
            // wrapped, the loop ends. With nothing open, one round still adds the tree on the
            // disk.
            size_t i = 0;
            while (i < open.size() && ++pick[i] == open[i].second.size()) pick[i++] = 0;
            if (i == open.size()) break;
        }
    }

private:
    bool Below(const std::string& real, std::string& rel) const
    {
        if (real == m_root) {
            rel.clear();
            return true;
        }
        // The slash must follow the root directly: with root "/tmp/a", the path "/tmp/ab/x" is
        // outside.
        if (real.size() <= m_root.size() + 1 || real.compare(0, m_root.size(), m_root) != 0 ||
            real[m_root.size()] != '/')
            return false;
        rel = real.substr(m_root.size() + 1);
        return true;
    }
    int Now(const std::string& path) const
    {
        auto it = m_now.find(path);
        return it == m_now.end() ? kNone : it->second;
    }
    int Disk(const std::string& path) const
    {
        auto it = m_disk.find(path);
        return it == m_disk.end() ? kNone : it->second;
    }
    void Set(const std::string& path, int value)
    {
        // The disk's value is left alone here; it changes only when a sync settles the pending
        // entry.
        m_now[path] = value;
        m_pending[path].push_back(value);
    }

    // The trees of the entries (folders whose own entry is there), with each
    // file's bytes as the cut may leave them.
    void AddTrees(const std::map<std::string, int>& entries, std::set<DiskTree>& out) const
    {
        DiskTree base;
        std::vector<std::pair<std::string, int>> files;
        for (const auto& [path, value] : entries) {
            if (value == kNone || IsOwnSaveFile(path) || IsPassedOver(path)) continue;
            const std::string parent = ParentOf(path);
            // The map's order puts a folder before what it holds, so the parent has been decided
            // by now. A lost folder thus takes everything below it along, level by level.
            if (!parent.empty() && !base.folders.count(parent)) continue;
            if (value == kFolder) base.folders.insert(path);
            else files.emplace_back(path, value);
        }
        // A file's inode is cut once, whatever names it has.
        std::vector<int> inodes;
        for (const auto& f : files) inodes.push_back(f.second);
        std::sort(inodes.begin(), inodes.end());
        inodes.erase(std::unique(inodes.begin(), inodes.end()), inodes.end());
        std::vector<std::vector<std::string>> contents;
        for (int n : inodes) contents.push_back(ContentsAfterCut(m_inodes[n]));
        std::vector<size_t> pick(inodes.size(), 0);
        for (;;) {
            DiskTree tree = base;
            for (const auto& [path, n] : files) {
                // Names sharing an inode find the same index here and so get the same bytes within
                // one tree.
                const auto at = std::lower_bound(inodes.begin(), inodes.end(), n);
                const size_t k = static_cast<size_t>(at - inodes.begin());
                tree.files[path] = contents[k][pick[k]];
            }
            out.insert(std::move(tree));
            size_t i = 0;
            while (i < inodes.size() && ++pick[i] == contents[i].size()) pick[i++] = 0;
            if (i == inodes.size()) break;
        }
    }

    bool IsPassedOver(const std::string& rel) const
    {
        // The slash test keeps "scratch" from covering "scratch2", while "scratch/x" is covered.
        return std::any_of(m_passedOver.begin(), m_passedOver.end(), [&](const std::string& folder) {
            return rel == folder || (rel.size() > folder.size() && rel.compare(0, folder.size(), folder) == 0 &&
                                     rel[folder.size()] == '/');
        });
    }

    std::string m_root;
    std::vector<std::string> m_passedOver;
    std::vector<Inode> m_inodes;
    std::map<std::string, int> m_disk;  // the entries as the disk holds them
    std::map<std::string, int> m_now;   // as the program sees them
    // The values an entry took since its folder was last synced.
    std::map<std::string, std::vector<int>> m_pending;
};

}  // namespace

DiskTree ReadDiskTree(const std::string& root)
{
    DiskTree tree;
    ReadBelow(root, root, tree);
    return tree;
}

void WriteDiskTree(const std::string& root, const DiskTree& tree)
{
    const DiskTree now = ReadDiskTree(root);
    // Deepest first, so a folder is empty when it goes.
    for (auto it = now.files.rbegin(); it != now.files.rend(); ++it)
        if (!tree.files.count(it->first) || tree.folders.count(it->first)) fs::remove(fs::path(root) / it->first);
    // Also clears a folder whose path is to become a file, which must happen before the files are
    // written.
    for (auto it = now.folders.rbegin(); it != now.folders.rend(); ++it)
        if (!tree.folders.count(*it)) fs::remove_all(fs::path(root) / *it);
    for (const std::string& folder : tree.folders) fs::create_directories(fs::path(root) / folder);
    // The tree must list the parent folders of its files, since opening a stream creates none.
    // Files that already hold the right bytes are left untouched.
    for (const auto& [path, bytes] : tree.files) {
        auto it = now.files.find(path);
        if (it != now.files.end() && it->second == bytes) continue;
        std::ofstream out(fs::path(root) / path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) throw std::runtime_error("cannot write " + path);
    }
}

PowerCutStates PowerCutStatesOf(const std::string& root, const DiskTree& before, const std::vector<DiskStep>& steps,
                                const std::vector<std::string>& passedOver)
{
    // The root must be given without a trailing slash: lexically_normal() keeps one, and Below()
    // looks for the slash just after the root.
    DiskModel model(fs::path(root).lexically_normal().generic_string(), before, passedOver);
    PowerCutStates states;
    // A cut may also come before the first step. With three steps, `during` gathers the states
    // after 0, 1 and 2 of them and `after` those following the third.
    model.StatesNow(states.during);
    for (size_t i = 0; i < steps.size(); ++i) {
        model.Take(steps[i]);
        model.StatesNow(i + 1 == steps.size() ? states.after : states.during);
    }
    if (steps.empty()) states.after = states.during;
    return states;
}

}  // namespace testsupport
