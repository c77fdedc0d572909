// The news home page's lists as the web-content thread keeps them after the
// web service answered: a column of headlines, its menu and the broadcast,
// for the tests that paint the page.
#pragma once

#include <vector>

#include "data/NewsTitle.h"
#include "news/NewsHome.h"
#include "news/NewsHomeData.h"
#include "news/WebIndex.h"

namespace shelltest {

inline void FillNewsHomeLists()
{
    // A column of headlines dated as the web service dates them, with
    // its menu, as the web-content thread keeps them.
    std::vector<F9NewsItem> items;
    for (int i = 0; i < 40; ++i) {
        F9NewsItem it;
        SetFieldText(it.szColumn, NEWS_HOME_DEFAULT_COLUMN);
        SetFieldText(it.szNewsId, CString(std::to_string(1000 + i).c_str()));
        SetFieldText(it.szTitle, "两市成交温和放大，机构调研热度回升，板块轮动节奏加快");
        SetFieldText(it.szSource, "Tavrin金融研究所");
        it.nDate = 20241213;
        it.nTime = 101500;
        it.nColumnId = 101;
        items.push_back(it);
    }
    GetWebLists().m_f9News.Set(items);
    MenuNavItem group;
    SetFieldText(group.szName, "焦点资讯");
    group.nId = 1;
    group.nExpanded = 1;
    MenuNavItem column;
    SetFieldText(column.szName, NEWS_HOME_DEFAULT_COLUMN);
    column.nId = 11;
    column.nParentId = 1;
    column.nLevel = 1;
    MenuNavItem longColumn = column;
    SetFieldText(longColumn.szName, "Tavrin解盘");
    longColumn.nId = 12;
    GetWebLists().m_menuNav.Set({group, column, longColumn});
    // The broadcast as the ticker's tall list shows it.
    std::vector<NewsTitleRecord> marquee;
    for (int i = 0; i < 8; ++i) {
        NewsTitleRecord r{};
        r.nCategory = 4;
        r.nNewsId = 500 + i;
        r.nDate = 20241213;
        r.nTime = 145600;
        SetFieldText(r.szTitle, "两市成交温和放大，机构调研热度回升，板块轮动节奏加快");
        SetFieldText(r.szSource, "Tavrin金融研究所");
        marquee.push_back(r);
    }
    GetWebLists().m_marqueeNews.Set(marquee);
    GetWebLists().m_bWebIdle = 1;
    GetWebLists().m_nWebAnswer = WEB_LIST_ANSWERED;
    GetHomeFilter() = NewsHomeFilter();
}

inline void ClearNewsHomeLists()
{
    GetWebLists().m_f9News.Set({});
    GetWebLists().m_menuNav.Set({});
    GetWebLists().m_marqueeNews.Set({});
    GetWebLists().m_bWebIdle = 0;
    GetWebLists().m_nWebAnswer = WEB_LIST_NOT_ASKED;
}

}  // namespace shelltest
