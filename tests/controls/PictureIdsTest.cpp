// Every picture the program's code asks for exists: a missing picture draws
// nothing, so a button made of it cannot be seen or pressed. The sources are
// read and each picture id handed to a loader (a number, a named constant, an
// entry of a table of ids, either side of a choice) is checked against the
// pictures compiled into the program (resource pictures) or the ones drawn in
// code.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "QtTestApp.h"
#include "controls/Picture.h"
#include "platform/Picture.h"

namespace {

struct SourceFile
{
    std::string path;
    std::string text;
};

std::vector<SourceFile> ReadSources()
{
    std::vector<SourceFile> files;
    QDirIterator it(QStringLiteral(TVORK_SOURCE_DIR), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (!f.open(QIODevice::ReadOnly)) continue;
        files.push_back({f.fileName().toStdString(), f.readAll().toStdString()});
    }
    return files;
}

// Where an id was asked for, and through which kind of loader.
struct Use
{
    std::string where;
    bool bDrawn = false;
};

class IdScanner
{
public:
    explicit IdScanner(const std::vector<SourceFile>& files) : m_files(files)
    {
        // Named numbers anywhere (constants, enumerators) and tables of ids
        // (per file: their names are local).
        static const std::regex constant(R"(\b([A-Za-z_]\w*)\s*=\s*(\d+)\s*[,;}\n])");
        static const std::regex table(R"(\b([A-Za-z_]\w*)\s*\[\s*\d*\s*\]\s*=\s*\{([\d,\s]+)\})");
        for (const SourceFile& f : m_files) {
            for (std::sregex_iterator m(f.text.begin(), f.text.end(), constant), e; m != e; ++m)
                m_constants[(*m)[1]].insert(std::stoi((*m)[2]));
            for (std::sregex_iterator m(f.text.begin(), f.text.end(), table), e; m != e; ++m) {
                std::vector<int> ids;
                const std::string body = (*m)[2];
                static const std::regex number(R"(\d+)");
                for (std::sregex_iterator n(body.begin(), body.end(), number), e2; n != e2; ++n)
                    ids.push_back(std::stoi(n->str()));
                m_tables[f.path][(*m)[1]] = ids;
            }
        }
    }

    // The loaders and what each argument names: resource pictures unless
    // the loader is one of the pictures drawn in code.
    void Scan()
    {
        struct Loader
        {
            std::regex pattern;
            bool bDrawn;
        };
        static const std::vector<Loader> loaders = {
            {std::regex(R"(LoadResource\(([^;]*?)\)\s*[;)])"), false},
            {std::regex(R"(\bSetImage\(([^,;]+),)"), false},
            {std::regex(R"(\bSetImages\(([^;]+)\);)"), false},
            {std::regex(R"(\bSetButton\(\s*\w+\s*,([^;]*)\);)"), false},
            {std::regex(R"(m_nPngId\s*=\s*([^;]+);)"), false},
            {std::regex(R"(\.Load\(\s*(PIC_\w+|\d+)\s*\))"), true},
            {std::regex(R"(\bSetPictures\(([^;]*)\);)"), true},
        };
        for (const SourceFile& f : m_files) {
            for (const Loader& l : loaders)
                for (std::sregex_iterator m(f.text.begin(), f.text.end(), l.pattern), e; m != e; ++m)
                    Resolve(f, (*m)[1], l.bDrawn);
        }
    }

    std::map<int, Use> resource;
    std::map<int, Use> drawn;
    std::set<std::string> unresolved;

private:
    void Resolve(const SourceFile& f, const std::string& expr, bool bDrawn)
    {
        static const std::regex token(R"(([A-Za-z_]\w*)\s*(\[[^\]]*\])?|(\d+))");
        static const std::set<std::string> ignored = {"static_cast", "UINT", "int", "TRUE", "FALSE", "nullptr",
                                                      "this", "const"};
        std::map<int, Use>& into = bDrawn ? drawn : resource;
        const std::string where = f.path.substr(f.path.rfind("/src/") + 1);
        // A condition before "?" names no picture.
        const std::string::size_type q = expr.find('?');
        const std::string arms = q == std::string::npos ? expr : expr.substr(q + 1);
        // A declaration names parameters, not pictures.
        if (arms.find('&') != std::string::npos || arms.find("const ") != std::string::npos) return;
        // A computed id (a base plus an offset) is not followed here.
        if (arms.find_first_of("+-*") != std::string::npos) {
            unresolved.insert(where + ": " + expr);
            return;
        }
        static const std::regex constantName(R"(k[A-Z]\w*|[A-Z][A-Z0-9]*_[A-Z0-9_]+)");
        for (std::sregex_iterator m(arms.begin(), arms.end(), token), e; m != e; ++m) {
            if ((*m)[3].matched) {
                // 0 stands for no picture.
                if (const int id = std::stoi((*m)[3])) into[id] = {where, bDrawn};
                continue;
            }
            const std::string name = (*m)[1];
            if (ignored.count(name)) continue;
            if ((*m)[2].matched) {
                auto t = m_tables[f.path].find(name);
                if (t == m_tables[f.path].end()) {
                    unresolved.insert(where + ": " + name);
                    continue;
                }
                for (int id : t->second)
                    if (id) into[id] = {where, bDrawn};
                continue;
            }
            // A whole table of ids handed over by its name.
            auto whole = m_tables[f.path].find(name);
            if (whole != m_tables[f.path].end()) {
                for (int id : whole->second)
                    if (id) into[id] = {where, bDrawn};
                continue;
            }
            auto c = m_constants.find(name);
            if (!std::regex_match(name, constantName) || c == m_constants.end() || c->second.size() != 1) {
                unresolved.insert(where + ": " + name);
                continue;
            }
            if (const int id = *c->second.begin()) into[id] = {where, bDrawn};
        }
    }

    const std::vector<SourceFile>& m_files;
    std::map<std::string, std::set<int>> m_constants;
    std::map<std::string, std::map<std::string, std::vector<int>>> m_tables;
};

TEST(PictureIds, EveryPictureTheCodeAsksForExists)
{
    testsupport::EnsureQtApp();
    const std::vector<SourceFile> files = ReadSources();
    ASSERT_GT(files.size(), 100u) << "the sources are read from " << TVORK_SOURCE_DIR;
    IdScanner scan(files);
    scan.Scan();
    // The scan reaches the loaders in their several forms: a literal, a
    // constant, a table, the two faces of a choice, a drawn picture.
    for (int id : {421, 1580, 678, 660, 672, 459, 641, 367, 369})
        EXPECT_TRUE(scan.resource.count(id)) << "the scan missed resource picture " << id;
    for (int id : {319, 576, 663})
        EXPECT_TRUE(scan.drawn.count(id)) << "the scan missed drawn picture " << id;

    for (const auto& [id, use] : scan.resource)
        EXPECT_TRUE(CPicture::HasResource(static_cast<UINT>(id)))
            << "picture " << id << " asked for in " << use.where << " is not among the program's pictures";
    for (const auto& [id, use] : scan.drawn)
        EXPECT_GT(CDrawnPicture::SizeOf(id).cx, 0)
            << "picture " << id << " asked for in " << use.where << " is not drawn by the program";
    for (const std::string& s : scan.unresolved) std::cout << "[ passed on ] " << s << '\n';
}

}  // namespace
