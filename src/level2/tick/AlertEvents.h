// The quote server's unusual-movement events (request 30019, reply 30020):
// a time and a value that packs the stock's full code and the event code,
// and the two lists' own tables of event texts and sides.
#pragma once

#include <vector>

#include "platform/WinTypes.h"

constexpr WORD MSG_ALERT_EVENTS = 30019;
constexpr int ALERT_EVENT_SIZE = 8;
constexpr int ALERT_CODE_FIRST = 101;
constexpr int ALERT_CODE_LAST = 131;

// Sides of an event.
enum : int {
    ALERT_SIDE_NONE = 0,
    ALERT_SIDE_UP = 1,
    ALERT_SIDE_DOWN = 2,
};

struct AlertEvent
{
    DWORD m_dwTime = 0;   // HHMMSS
    DWORD m_dwValue = 0;  // full code * 1000 + event code
    int GetFullCode() const { return static_cast<int>(m_dwValue / 1000); }
    int GetEventCode() const { return static_cast<int>(m_dwValue % 1000); }
    bool operator==(const AlertEvent& o) const { return m_dwTime == o.m_dwTime && m_dwValue == o.m_dwValue; }
};

// The events of a reply body of nLength bytes: the int16 count, then the
// events the body holds whole.
std::vector<AlertEvent> DecodeAlertReply(const BYTE* pBody, int nLength);
// The count the reply announced (0 for a body shorter than 2 bytes).
int GetAlertReplyCount(const BYTE* pBody, int nLength);

// The text and side of an event code in the unusual-movement list; NULL
// (side unchanged) outside 101..131.
const char* GetAnomalyEventText(int nCode, int* pSide);
// The text and side in the big-order list; "醋味十足" (side unchanged)
// outside 101..131.
const char* GetBigOrderEventText(int nCode, int* pSide);

// The unusual-movement list takes an event unless one of the last
// nVisibleRows held events has its time and value; with fewer held events
// than that every event is new.
template <typename Row, typename Same>
bool IsNewAlertRow(const std::vector<Row>& rows, int nVisibleRows, Same&& same)
{
    const int n = static_cast<int>(rows.size());
    if (n < nVisibleRows) return true;
    for (int i = n - nVisibleRows; i < n; ++i)
        if (i >= 0 && same(rows[i])) return false;
    return true;
}
