// An off-screen drawing context: what is drawn into it between construction
// and destruction lands on the target in one copy of the target's clip box,
// so a control that paints in layers never shows a half-drawn state. On a
// printer it draws straight into the target.
#pragma once

#include "platform/Dc.h"

class CMemoryDC : public CDC
{
public:
    explicit CMemoryDC(CDC* pTarget);
    ~CMemoryDC() override;
    CMemoryDC(const CMemoryDC&) = delete;
    CMemoryDC& operator=(const CMemoryDC&) = delete;

    // The context to draw with: this object, or the target when printing
    // or when no off-screen bitmap could be made.
    CDC* Get() { return m_bMemDC ? this : m_pTarget; }
    BOOL IsOffScreen() const { return m_bMemDC; }

private:
    CBitmap m_bitmap;
    CBitmap* m_pOldBitmap = nullptr;
    CDC* m_pTarget;
    CRect m_rect;
    BOOL m_bMemDC = FALSE;
};
