// Pictures of the program's resources, by resource id, as the system's image
// library gives them: a picture is loaded from the resource, asked for its
// size and drawn into a device context at a point (its own size) or into a
// rectangle. Resources are the images compiled into the program (":/img/"
// + id + ".svg" or ".png"); each is decoded once and shared, at the screen's
// pixel ratio, so drawing never decodes again.
#pragma once

#include <memory>
#include <vector>

#include "platform/Rect.h"
#include "platform/WinTypes.h"

class CDC;
class QImage;

class CPicture
{
public:
    CPicture() = default;
    CPicture(const CPicture& other) = default;
    CPicture& operator=(const CPicture& other) = default;

    // Loads the resource; FALSE leaves the picture as it was (a missing
    // resource keeps the picture drawn last).
    BOOL LoadResource(UINT nId);
    BOOL IsValid() const { return m_pImage != nullptr; }
    void Destroy() { m_pImage.reset(); m_nId = 0; }
    // The size in logical pixels, 0 when empty.
    int GetWidth() const;
    int GetHeight() const;
    UINT GetResourceId() const { return m_nId; }
    // Draws at its own size with the top-left corner at (x, y); nothing when
    // empty.
    BOOL Draw(CDC* pDC, int x, int y) const;
    // Draws stretched into the rectangle.
    BOOL Draw(CDC* pDC, const RECT& rc) const;
    const QImage* GetImage() const { return m_pImage.get(); }

    // The resource exists.
    static BOOL HasResource(UINT nId);
    // Decodes done so far (each resource once).
    static int GetDecodeCount();

private:
    friend class CImageList;
    std::shared_ptr<const QImage> m_pImage;
    UINT m_nId = 0;
};

// Images of one size cut from pictures (a strip of images side by side),
// drawn by index.
class CImageList
{
public:
    BOOL Create(int cx, int cy);
    // Cuts the picture into images of the list's size, left to right; the
    // index of the first one added, -1 when nothing was added.
    int Add(const CPicture& strip);
    int GetImageCount() const { return static_cast<int>(m_images.size()); }
    CSize GetImageSize() const { return m_size; }
    BOOL Draw(CDC* pDC, int nImage, POINT pt) const;
    // The decoded picture of an image, NULL out of range.
    const QImage* GetPicture(int nImage) const
    {
        return nImage >= 0 && nImage < GetImageCount() ? m_images[static_cast<size_t>(nImage)].GetImage() : nullptr;
    }
    // Removes every image (the list stays usable).
    void DeleteImageList() { m_images.clear(); }

private:
    CSize m_size;
    std::vector<CPicture> m_images;
};
