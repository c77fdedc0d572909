// What shows a K-line chart's read-outs outside the chart (the stock page's
// chip tab): told each time the chart draws them again, so that it reads the
// bar the chart's titles read, after keys, clicks, Esc, the pointer leaving
// the chart and every redraw (a period change, new bars, a reconnect).
#pragma once

class CHisPic;

class CReadoutFollower
{
public:
    // The chart's read-outs were drawn again, perhaps for another bar.
    virtual void FollowReadout(CHisPic* pChart) = 0;

protected:
    CReadoutFollower() = default;
    virtual ~CReadoutFollower() = default;
    CReadoutFollower(const CReadoutFollower&) = delete;
    CReadoutFollower& operator=(const CReadoutFollower&) = delete;
};
