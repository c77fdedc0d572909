// The connection-status block: a lamp for connected or not and a two-bar
// meter of the last message sent and received. Its tip names the user, the
// quote host and the connection's state; a double click on the lamp while
// offline starts the connect dialog. The status strip of the index ticker
// hosts it; the connection watchdog and the quote socket's status texts set
// its lamp (SetStatusText).
#pragma once

#include "blocks/BlockBase.h"
#include "platform/Picture.h"

// The lamp's pictures.
constexpr UINT PNG_LAMP_ON = 404;
constexpr UINT PNG_LAMP_OFF = 405;
// The command the lamp's double click runs (连接主机).
constexpr UINT CMD_CONNECT_HOST = 33806;

class CConnStateBlock : public CBlockBase
{
public:
    CConnStateBlock() = default;
    ~CConnStateBlock() override = default;

    void Draw(CDC* pDC, BOOL bErase) override;
    void LButtonDblClk(CPoint pt) override;
    int GetTipLines(int x, int y, std::vector<CString>* pLines) override;

    // A status text of the connection: "成功" or "恢复" lights the lamp (and
    // takes the account level from it), anything else puts it out.
    void SetStatusText(const CString& strText);
    // The meter's fill end of a bar for a byte count.
    static int MeterEnd(int x0, int x1, int nValue);

    CPicture m_imgLamp;
    CRect m_rcLamp;
    BOOL m_bLampOn = FALSE;

private:
    void DrawBar(CDC* pDC, int x0, int x1, int top, int bottom, int nValue, COLORREF crBar);
};
