// A quote list on a test view: a stock table of Shanghai A shares, the
// application folder in a temporary folder, the list shown as the view shows
// a block, and replies built and handed to the list's request record.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "BlockTestHost.h"
#include "SentRequest.h"
#include "TestSupport.h"
#include "data/DataTables.h"
#include "net/AppSession.h"
#include "blocks/QuoteListBlock.h"
#include "blocks/StockListBlock.h"
#include "data/Goods.h"
#include "controls/ColorTable.h"
#include "net/QuoteSocket.h"
#include "net/SockData.h"
#include "platform/Dc.h"
#include "platform/SystemPath.h"
#include "platform/Wnd.h"
#include "blocks/TabScrollButton.h"

namespace blocktest {

// One row record of a reply: code, previous close (raw) and the raw column
// values; a name column takes the 8 name bytes.
struct ReplyRow
{
    DWORD dwCode;
    DWORD dwPreClose;
    std::vector<DWORD> values;
    const char* pszName = "";
};

class QuoteListFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        data_testing::ResetTables();
        net_testing::ResetSession();
        m_savedFolder = GetAppFolder();
        SetAppFolder(FromRealPath(dir.path()));
        DefaultColorScheme(g_colorTable);
        g_bNewsPopupOpen = FALSE;
    }
    void TearDown() override
    {
        g_bNewsPopupOpen = FALSE;
        SetAppFolder(m_savedFolder);
    }

    // Shanghai A shares 600000 .. 600000 + n - 1, each with a name and a
    // previous close.
    void AddStocks(int n, int nFirstCode = 600000)
    {
        for (int i = 0; i < n; ++i) {
            auto* g = new CGoods;
            g->m_cMarket = static_cast<signed char>(nFirstCode / 1000000);
            g->m_nCode = nFirstCode % 1000000 + i;
            CString name;
            name.Format("股票%02d", i % 100);
            g->SetName(name, name.GetLength());
            g->SetTypeMask();
            g->CalcKind();
            g->m_fValues[FIELD_PRECLOSE] = 10.0f + 0.1f * static_cast<float>(i);
            g->m_fValues[FIELD_LAST] = g->m_fValues[FIELD_PRECLOSE];
            if (GetDataTables().AddStock(g) < 0) delete g;
        }
    }

    // The view's ShowBlock: Init, SetRect, AddData and a full draw.
    void Show(CQuoteListBlock& list, const CRect& rc)
    {
        list.Init();
        list.SetRect(rc.left, rc.top, rc.right, rc.bottom);
        list.AddData();
        list.Redraw(TRUE);
    }

    // A list of the Shanghai A shares in the fixed-width layout.
    std::unique_ptr<CStockListBlock> MakeList(const CRect& rc = CRect(0, 0, 1200, 700))
    {
        auto list = std::make_unique<CStockListBlock>();
        list->m_group.SetSystemGroup(2);
        list->m_group.m_strName = "沪A股";
        list->m_group.m_nTypeMask = GetCategoryMask("沪A股");
        Show(*list, rc);
        return list;
    }

    CSockData* Record(const CQuoteListBlock& list) const { return host.m_pSocket->GetSockData(list.m_dwDataID); }

    static void PutLong(std::vector<BYTE>& out, DWORD v)
    {
        for (int i = 3; i >= 0; --i) out.push_back(static_cast<BYTE>(v >> (8 * i)));
    }
    static void PutWord(std::vector<BYTE>& out, WORD v)
    {
        out.push_back(static_cast<BYTE>(v >> 8));
        out.push_back(static_cast<BYTE>(v));
    }

    // The 13 bytes a reply starts with: the echo of the list's request as it
    // stands (sector key, sort field and direction, end row, first row -
    // the rows around the page while a stock is looked for - column count).
    static std::vector<BYTE> Echo(const CQuoteListBlock& list)
    {
        std::vector<BYTE> out;
        PutLong(out, list.RequestKey());
        PutWord(out, static_cast<WORD>(list.m_group.m_nSortField));
        out.push_back(static_cast<BYTE>(list.m_group.m_nSortDir));
        PutWord(out, static_cast<WORD>(list.m_nFollowFirst >= 0 ? list.m_nFollowEnd : list.m_nEndRow));
        PutWord(out, static_cast<WORD>(list.RequestFirstRow()));
        PutWord(out, static_cast<WORD>(list.m_fields.size()));
        return out;
    }
    // Puts another sector key and first row into a reply's echo.
    static void SetEcho(std::vector<BYTE>& body, DWORD dwKey, WORD wFirstRow)
    {
        for (int i = 0; i < 4; ++i) body[static_cast<size_t>(i)] = static_cast<BYTE>(dwKey >> (8 * (3 - i)));
        body[9] = static_cast<BYTE>(wFirstRow >> 8);
        body[10] = static_cast<BYTE>(wFirstRow);
    }

    // A reply body: the echo, total, kind, record count, records laid out for
    // the list's columns.
    static std::vector<BYTE> Reply(const CQuoteListBlock& list, WORD wTotal, BYTE cKind, const std::vector<ReplyRow>& rows,
                                   WORD wCount = 0xFFFF)
    {
        std::vector<BYTE> out = Echo(list);
        PutWord(out, wTotal);
        out.push_back(cKind);
        PutWord(out, wCount == 0xFFFF ? static_cast<WORD>(rows.size()) : wCount);
        for (const ReplyRow& r : rows) {
            PutLong(out, r.dwCode);
            PutLong(out, r.dwPreClose);
            size_t v = 0;
            for (const CGridField* f : list.m_fields) {
                if (f->m_nFieldId == FIELD_NAME) {
                    char name[8] = {};
                    std::memcpy(name, r.pszName, std::min<size_t>(sizeof(name), std::strlen(r.pszName)));
                    out.insert(out.end(), name, name + 8);
                } else {
                    PutLong(out, v < r.values.size() ? r.values[v] : 0);
                    ++v;
                }
            }
        }
        return out;
    }

    // The list's request, when queued, goes out as the socket sends it.
    void SendQueued(const CQuoteListBlock& list) { testsupport::SendQueuedRequest(*host.m_pSocket, list.m_dwDataID); }

    // Hands a reply to the list's record, as the socket does, and lets the
    // list take it.
    void Deliver(CQuoteListBlock& list, const std::vector<BYTE>& body, BOOL bDraw = TRUE)
    {
        CSockData* pData = Record(list);
        ASSERT_NE(pData, nullptr);
        // The server answers a request that went out: one still queued goes
        // out first.
        SendQueued(list);
        pData->OnReply(body.data(), static_cast<short>(body.size()));
        list.Data(bDraw);
    }

    testsupport::TempDir dir;
    CString m_savedFolder;
    TestHost host{1920, 1080};
};

}  // namespace blocktest
