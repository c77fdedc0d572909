// An animated picture in a dialog: a picture resource that holds its frames
// side by side, each as wide as the picture is high, played in a loop while
// the control is shown. Loading only finds the resource; the frames are cut
// and decoded when the first one is drawn.
#pragma once

#include "platform/Picture.h"
#include "platform/Wnd.h"

class CPictureEx : public CWnd
{
public:
    enum : UINT { TIMER_FRAME = 1 };
    // The time each frame stays.
    static constexpr UINT kFrameMs = 120;

    CPictureEx() = default;
    ~CPictureEx() override;

    // A child window over the rectangle (parent client coordinates).
    BOOL Create(const RECT& rect, CWnd* pParentWnd, UINT nID);
    // The strip of frames; FALSE (and nothing shown) when the resource is
    // missing or too narrow for one frame.
    BOOL LoadResource(UINT nResourceId);
    // Starts the animation from the current frame; FALSE when nothing is
    // loaded or the window does not exist.
    BOOL Draw();
    void Stop();
    BOOL IsPlaying() const { return m_bPlaying; }
    int GetFrameCount() const { return m_frames.GetImageCount(); }
    int GetFrame() const { return m_nFrame; }
    // Moves on to the next frame (the timer's step) and repaints.
    void NextFrame();

protected:
    void OnPaint(CDC* pDC) override;
    void OnTimer(UINT nIDEvent) override;
    void OnDestroy() override;

private:
    CImageList m_frames;
    int m_nFrame = 0;
    BOOL m_bPlaying = FALSE;
};
