// The rows a block's standing request asks the server for. A block that
// shows rows by the page notes each request it sends and its withdrawal; a
// new layout that shows other rows (a maximised or restored window, another
// screen size, a side panel, a font) then asks again for the rows shown,
// rather than leave rows on screen that no request of this block filled.
#pragma once

#include "platform/WinTypes.h"

class CAskedRows
{
public:
    // A request for nCount rows from nFirst went out and stands.
    void Asked(int nFirst, int nCount)
    {
        m_bStanding = TRUE;
        m_nFirst = nFirst;
        m_nCount = nCount;
    }
    // The request was withdrawn: until the next one a layout asks nothing.
    void Withdrawn() { m_bStanding = FALSE; }
    BOOL IsStanding() const { return m_bStanding; }
    // The request stands and asks for other rows than nCount from nFirst.
    BOOL Differs(int nFirst, int nCount) const { return m_bStanding && (nFirst != m_nFirst || nCount != m_nCount); }

private:
    BOOL m_bStanding = FALSE;
    int m_nFirst = 0;
    int m_nCount = 0;
};
