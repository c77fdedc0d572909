// Checks the library graph of the project against its layers
// (cmake/Layers.cmake): every include and every link of a library points to
// its own or a lower layer, no library compiles a source of another folder,
// and a test program links only the libraries of the folder it tests and
// lower ones. Reads the manifest the configure step writes; prints one line
// per fault ("file:line: ...") and exits 1 when there is any.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Target
{
    std::string name;
    fs::path dir;
    std::vector<fs::path> sources;
    std::vector<std::string> links;
};

struct Manifest
{
    fs::path root;
    std::map<std::string, int> rank;  // project library -> layer
    std::map<std::string, Target> targets;
    std::set<std::string> tests;

    void Rebase(const fs::path& newRoot)
    {
        const auto move = [&](fs::path& p) {
            if (p.is_relative()) p = (newRoot / p).lexically_normal();
        };
        root = newRoot;
        for (auto& [name, t] : targets) {
            move(t.dir);
            for (fs::path& s : t.sources) move(s);
        }
    }
};

bool ReadManifest(const fs::path& file, Manifest& m)
{
    std::ifstream in(file);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind, a, b;
        words >> kind >> a;
        std::getline(words >> std::ws, b);
        if (kind == "root") {
            m.root = fs::path(a).lexically_normal();
        } else if (kind == "layer") {
            m.rank[b] = std::stoi(a);
        } else if (kind == "test") {
            m.tests.insert(a);
        } else if (kind == "target") {
            m.targets[a].name = a;
            m.targets[a].dir = fs::path(b).lexically_normal();
        } else if (kind == "src") {
            m.targets[a].sources.push_back(fs::path(b).lexically_normal());
        } else if (kind == "link") {
            m.targets[a].links.push_back(b);
        }
    }
    return !m.root.empty();
}

class Checker
{
public:
    explicit Checker(const Manifest& m) : m_m(m) {}

    int Run()
    {
        MapFiles();
        CheckFolders();
        CheckIncludes();
        CheckLinks();
        CheckTests();
        return m_nFaults == 0 ? 0 : 1;
    }

private:
    bool IsProjectLibrary(const std::string& name) const { return m_m.rank.count(name) != 0; }

    std::string Rel(const fs::path& p) const { return p.lexically_relative(m_m.root).string(); }

    void Fault(const std::string& text)
    {
        std::cout << text << "\n";
        ++m_nFaults;
    }

    // Every project library's sources, and its headers: a header belongs to
    // the library that compiles the source of the same name beside it, a
    // header with no source to the lowest library of its folder.
    void MapFiles()
    {
        std::map<fs::path, std::string> lowestOfDir;
        for (const auto& [name, t] : m_m.targets) {
            if (!IsProjectLibrary(name)) continue;
            auto it = lowestOfDir.find(t.dir);
            if (it == lowestOfDir.end() || m_m.rank.at(name) < m_m.rank.at(it->second)) lowestOfDir[t.dir] = name;
            for (const fs::path& s : t.sources) {
                m_owner[s] = name;
                fs::path h = s;
                h.replace_extension(".h");
                if (fs::exists(h)) m_owner[h] = name;
            }
        }
        // Headers without a source go to the lowest library of their folder
        // that includes them, else to the folder's lowest library.
        std::vector<fs::path> loose;
        for (const auto& [dir, name] : lowestOfDir) {
            std::error_code ec;
            for (const auto& entry : fs::directory_iterator(dir, ec)) {
                const fs::path p = entry.path().lexically_normal();
                if (p.extension() == ".h" && !m_owner.count(p)) loose.push_back(p);
            }
        }
        for (bool bChanged = true; bChanged;) {
            bChanged = false;
            for (const fs::path& h : loose) {
                std::string best;
                for (const auto& [file, lib] : m_owner) {
                    if (file.parent_path() != h.parent_path() || file == h) continue;
                    if (!best.empty() && m_m.rank.at(lib) >= m_m.rank.at(best)) continue;
                    for (const Include& inc : Includes(file))
                        if (inc.target == h) best = lib;
                }
                const auto it = m_owner.find(h);
                if (!best.empty() && (it == m_owner.end() || m_m.rank.at(best) < m_m.rank.at(it->second))) {
                    m_owner[h] = best;
                    bChanged = true;
                }
            }
        }
        for (const fs::path& h : loose)
            if (!m_owner.count(h)) m_owner[h] = lowestOfDir.at(h.parent_path());
        // Project libraries named in the layers but missing here are simply not
        // built yet; libraries under src/ that have no layer are faults.
        for (const auto& [name, t] : m_m.targets) {
            const std::string rel = Rel(t.dir);
            if (rel.rfind("src/", 0) == 0 && !IsProjectLibrary(name) && !m_m.tests.count(name) && name != "tvork")
                Fault("cmake/Layers.cmake: library " + name + " of " + rel + " has no layer");
        }
    }

    void CheckFolders()
    {
        for (const auto& [name, t] : m_m.targets) {
            if (!IsProjectLibrary(name)) continue;
            for (const fs::path& s : t.sources)
                if (s.parent_path() != t.dir)
                    Fault(Rel(t.dir) + "/CMakeLists.txt: library " + name + " compiles " + Rel(s) +
                          " of another folder");
        }
    }

    void CheckIncludes()
    {
        for (const auto& [file, lib] : m_owner) CheckFile(file, lib);
    }

    struct Include
    {
        int nLine;
        std::string text;
        fs::path target;
    };

    // The project includes ("folder/File.h") of a file, resolved under src/.
    std::vector<Include> Includes(const fs::path& file)
    {
        const auto cached = m_includes.find(file);
        if (cached != m_includes.end()) return cached->second;
        std::vector<Include> out;
        std::ifstream in(file);
        std::string line;
        int n = 0;
        while (std::getline(in, line)) {
            ++n;
            const size_t h = line.find_first_not_of(" \t");
            if (h == std::string::npos || line.compare(h, 1, "#") != 0) continue;
            const size_t inc = line.find("include", h);
            const size_t q1 = line.find('"', h);
            if (inc == std::string::npos || q1 == std::string::npos || q1 < inc) continue;
            const size_t q2 = line.find('"', q1 + 1);
            if (q2 == std::string::npos) continue;
            const std::string text = line.substr(q1 + 1, q2 - q1 - 1);
            out.push_back({n, text, (m_m.root / "src" / text).lexically_normal()});
        }
        m_includes[file] = out;
        return out;
    }

    void CheckFile(const fs::path& file, const std::string& lib)
    {
        const int nRank = m_m.rank.at(lib);
        for (const Include& inc : Includes(file)) {
            const auto it = m_owner.find(inc.target);
            if (it == m_owner.end() || it->second == lib) continue;
            const int nTo = m_m.rank.at(it->second);
            if (nTo >= nRank)
                Fault(Rel(file) + ":" + std::to_string(inc.nLine) + ": includes " + inc.text + " of library " +
                      it->second + " (layer " + std::to_string(nTo) + ") from library " + lib + " (layer " +
                      std::to_string(nRank) + "): includes point to lower layers only");
        }
    }

    void CheckLinks()
    {
        for (const auto& [name, t] : m_m.targets) {
            if (!IsProjectLibrary(name)) continue;
            const int nRank = m_m.rank.at(name);
            for (const std::string& dep : t.links) {
                if (!IsProjectLibrary(dep) || dep == name) continue;
                if (m_m.rank.at(dep) >= nRank)
                    Fault(Rel(t.dir) + "/CMakeLists.txt: library " + name + " (layer " + std::to_string(nRank) +
                          ") links " + dep + " (layer " + std::to_string(m_m.rank.at(dep)) +
                          "): links point to lower layers only");
            }
        }
    }

    // The project libraries a target reaches through its links.
    std::set<std::string> Reach(const std::string& name) const
    {
        std::set<std::string> seen;
        std::vector<std::string> todo{name};
        while (!todo.empty()) {
            const std::string cur = todo.back();
            todo.pop_back();
            const auto it = m_m.targets.find(cur);
            if (it == m_m.targets.end()) continue;
            for (const std::string& dep : it->second.links)
                if (seen.insert(dep).second) todo.push_back(dep);
        }
        return seen;
    }

    void CheckTests()
    {
        for (const std::string& test : m_m.tests) {
            const auto it = m_m.targets.find(test);
            if (it == m_m.targets.end()) continue;
            // tests/<folder>/... tests the libraries of src/<folder>/.
            const fs::path rel = it->second.dir.lexically_relative(m_m.root / "tests");
            const fs::path srcDir = (m_m.root / "src" / *rel.begin()).lexically_normal();
            int nTop = -1;
            for (const auto& [name, t] : m_m.targets)
                if (IsProjectLibrary(name) && t.dir == srcDir) nTop = std::max(nTop, m_m.rank.at(name));
            if (nTop < 0) continue;
            for (const std::string& dep : Reach(test)) {
                if (IsProjectLibrary(dep) && m_m.rank.at(dep) > nTop)
                    Fault(Rel(it->second.dir) + "/CMakeLists.txt: test " + test + " links " + dep + " (layer " +
                          std::to_string(m_m.rank.at(dep)) + "), above the libraries of " + Rel(srcDir) +
                          ": a test links what it tests and lower libraries only");
            }
        }
    }

    const Manifest& m_m;
    std::map<fs::path, std::string> m_owner;
    std::map<fs::path, std::vector<Include>> m_includes;
    int m_nFaults = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::cerr << "usage: layercheck <build>/layers.manifest [root]\n";
        return 2;
    }
    Manifest m;
    if (!ReadManifest(argv[1], m)) {
        std::cerr << argv[1] << ": no manifest\n";
        return 2;
    }
    // A root given on the command line replaces the manifest's, and relative
    // folders of the manifest are taken under it (the check's own test tree).
    if (argc == 3) m.Rebase(fs::absolute(argv[2]).lexically_normal());
    return Checker(m).Run();
}
