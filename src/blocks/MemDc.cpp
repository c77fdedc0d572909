/*
 * Buffers drawing in a bitmap the size of the target's clip box; m_bMemDC is set only once every
 * step has succeeded, and without it the destructor copies nothing.
 */
#include "blocks/MemDc.h"

CMemoryDC::CMemoryDC(CDC* pTarget) : m_pTarget(pTarget)
{
    if (!m_pTarget || m_pTarget->IsPrinting()) return;
    m_pTarget->GetClipBox(&m_rect);
    if (m_rect.IsRectEmpty()) return;
    if (!CreateCompatibleDC(m_pTarget)) return;
    if (!m_bitmap.CreateCompatibleBitmap(m_pTarget, m_rect.Width(), m_rect.Height())) {
        DeleteDC();
        return;
    }
    m_pOldBitmap = SelectObject(&m_bitmap);
    // Shifts the origin so that callers keep drawing in the target's own coordinates.
    SetWindowOrg(m_rect.left, m_rect.top);
    m_bMemDC = TRUE;
}

CMemoryDC::~CMemoryDC()
{
    if (!m_bMemDC) return;
    m_pTarget->BitBlt(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), this, m_rect.left, m_rect.top,
                      SRCCOPY);
    SelectObject(m_pOldBitmap);
    DeleteDC();
}
