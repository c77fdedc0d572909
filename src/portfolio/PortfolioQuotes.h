// The quotes of the stocks an account holds, asked of the quote server when
// the account book opens: the quote-list request with the stocks' full codes,
// whose rows write each stock's previous close and last price into its record.
// The request stands while the book is open, so the records follow the market;
// the owner is told after each page that wrote them.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/WinTypes.h"

class CPortfolioQuotes
{
public:
    CPortfolioQuotes() = default;
    ~CPortfolioQuotes();
    CPortfolioQuotes(const CPortfolioQuotes&) = delete;
    CPortfolioQuotes& operator=(const CPortfolioQuotes&) = delete;

    // Runs on the UI thread when a reply arrived under one of the serials
    // (from the socket's dispatch: the owner posts itself a message and calls
    // TakeReplies from there).
    void SetNotify(std::function<void()> notify);
    // Asks for the quotes of these full codes (100 to a request), replacing
    // the standing requests when the codes differ; nothing without a socket.
    void Request(const std::vector<int>& codes);
    // Withdraws the standing requests.
    void Cancel();
    // Writes the rows of every reply that came into the stock records; TRUE
    // when a whole page (the answer to the request) was among them.
    BOOL TakeReplies();

    const std::vector<DWORD>& GetSerials() const { return m_serials; }

private:
    std::vector<int> m_codes;
    std::vector<DWORD> m_serials;
    // The requests' records hold it weakly: a reply after the owner went
    // calls nothing.
    std::shared_ptr<std::function<void()>> m_pNotify;
};

// Writes the rows of a quote-list reply (head and records, columns FIELD_LAST
// after the previous close) into the stock records it names; the stock table
// keeps its names. Returns the reply's kind (0 page, 1 push), -1 for a reply
// too short for its head.
int ApplyQuoteRows(const BYTE* pBody, int nLength);
