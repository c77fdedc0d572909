// The one way a stored thing tells the screens that show it: each watcher of
// the thing changed (or of every thing) is told once, in the order they
// came, with the change as announced; one freed, before or while the others
// are told, is not.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/StoreWatcher.h"

namespace {

struct Told
{
    std::vector<std::string> log;
    CStoreWatcher::Follow Note(const char* pszWho)
    {
        return [this, pszWho](const StoreChange& c) {
            log.push_back(std::string(pszWho) + ":" + std::to_string(c.nThing) + ":" + c.strKey.GetString());
        };
    }
};

}  // namespace

TEST(StoreWatcher, EachWatcherOfTheThingChangedIsToldOnceInTheOrderTheyCame)
{
    Told told;
    CStoreWatcher tools(STORED_DRAW_TOOLS, told.Note("tools"));
    CStoreWatcher any(STORED_ANY, told.Note("any"));
    CStoreWatcher formulas(STORED_FORMULAS, told.Note("formulas"));
    CStoreWatcher tools2(STORED_DRAW_TOOLS, told.Note("tools2"));
    const struct
    {
        int nThing;
        const char* pszKey;
        std::vector<std::string> expected;
    } cases[] = {
        {STORED_DRAW_TOOLS, "a.tl0", {"tools:1:a.tl0", "any:1:a.tl0", "tools2:1:a.tl0"}},
        {STORED_FORMULAS, "", {"any:3:", "formulas:3:"}},
        {STORED_COLOURS, "", {"any:6:"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nThing);
        told.log.clear();
        StoreChange change;
        change.nThing = c.nThing;
        change.strKey = c.pszKey;
        AnnounceStoreChange(change);
        EXPECT_EQ(told.log, c.expected);
    }
}

TEST(StoreWatcher, AWatcherFreedBeforeOrWhileOthersAreToldIsNotTold)
{
    Told told;
    auto gone = std::make_unique<CStoreWatcher>(STORED_SECTORS, told.Note("gone"));
    gone.reset();
    std::unique_ptr<CStoreWatcher> later;
    std::unique_ptr<CStoreWatcher> made;
    // The first one told makes a new one and frees the one after it.
    CStoreWatcher first(STORED_SECTORS, [&](const StoreChange& c) {
        told.Note("first")(c);
        if (!made) made = std::make_unique<CStoreWatcher>(STORED_SECTORS, told.Note("made"));
        later.reset();
    });
    later = std::make_unique<CStoreWatcher>(STORED_SECTORS, told.Note("later"));
    AnnounceStoreChange(STORED_SECTORS);
    EXPECT_EQ(told.log, std::vector<std::string>{"first:4:"});
    told.log.clear();
    AnnounceStoreChange(STORED_SECTORS);
    EXPECT_EQ(told.log, (std::vector<std::string>{"first:4:", "made:4:"})) << "the one made is told from the next change on";
}
