// The screens of the view the text walk opens, each as the walk opens it
// through the program's codes, commands and the screen's own choices: one
// list that the walk (every text of each screen at the program's sizes) and
// the fresh-against-kept check (every screen kept for Back against the same
// screen opened anew) both take their screens from.
#pragma once

#include <functional>
#include <string>
#include <vector>

class CMainFrame;
class CNewsTabBlock;
namespace testsupport {
class TextCheck;
}

namespace shelltest {

enum class ScreenOpened
{
    Yes,
    Absent,  // the screen has nothing of this kind to show (an F10 tab without a document)
    Failed,
};

struct WalkScreen
{
    // As the walk's traces and pictures name it (GBK).
    std::string strName;
    // The walk's test that checks it.
    const char* pszGroup;
    // Opens it on the frame's view and waits until its rows or bars are in
    // (its figures may still be coming); a failure is reported with its
    // reason on stdout.
    std::function<ScreenOpened(CMainFrame& frame)> open;
};

// The chart and table blocks the last paint drew (blocks_testing's record)
// that show fewer figures than their data gives, one line each; and whether
// a block of that class is one of them.
std::vector<std::string> WalkFiguresMissing(const testsupport::TextCheck& check);
bool IsWalkFigureBlock(const std::string& strBlock);
// TRUE when every quote list the last paint drew has the page it asks for.
bool WalkListsHaveTheirPages();

// A click on a news pane's 市场 (bMarket) or 个股 tab through the view;
// whether the pane then shows that tab.
bool ClickNewsTab(CMainFrame& frame, CNewsTabBlock& news, bool bMarket);

// Writes the simulator's day file of a stock where an earlier download
// leaves it (the indicator columns and the screenings then have figures).
void StoreDayFileFromSimulator(int nHttpPort, int nFullCode);

// Every screen of the walk, in the order the walk opens them.
const std::vector<WalkScreen>& WalkScreens();
// Those of one of the walk's tests, in order.
std::vector<const WalkScreen*> WalkScreensOf(const char* pszGroup);

}  // namespace shelltest
