// Pictures of the program's resources, by resource id, as the system's image
// library gives them: a picture is loaded from the resource, asked for its
// size and drawn into a device context at a point (its own size) or into a
// rectangle. Resources are the images compiled into the program (":/img/"
// + id + ".svg" or ".png"). Loading only finds the resource: a picture is
// decoded, at the screen's pixel ratio, the first time its pixels are needed
// and shared by every picture of its id, so most of the button states a
// screen loads are never decoded; the size comes from the picture's header.
#pragma once

#include <memory>
#include <vector>

#include "platform/Rect.h"
#include "platform/WinTypes.h"

class CDC;
class QImage;

namespace picture_detail {
class Source;
struct Strip;
}  // namespace picture_detail

class CPicture
{
public:
    CPicture() = default;
    CPicture(const CPicture& other) = default;
    CPicture& operator=(const CPicture& other) = default;

    // Finds the resource without decoding it; FALSE leaves the picture as it
    // was (a missing resource keeps the picture drawn last).
    BOOL LoadResource(UINT nId);
    BOOL IsValid() const { return m_pSource != nullptr; }
    void Destroy()
    {
        m_pSource.reset();
        m_nId = 0;
    }
    // The size in logical pixels, 0 when empty; read without decoding.
    int GetWidth() const;
    int GetHeight() const;
    UINT GetResourceId() const { return m_nId; }
    // Draws at its own size with the top-left corner at (x, y); nothing when
    // empty.
    BOOL Draw(CDC* pDC, int x, int y) const;
    // Draws stretched into the rectangle.
    BOOL Draw(CDC* pDC, const RECT& rc) const;
    // The decoded picture (decoded now if no picture of its id was yet),
    // NULL when empty or when the resource does not decode.
    const QImage* GetImage() const;

    // The resource exists and decodes to a picture.
    static BOOL HasResource(UINT nId);
    // Decodes done so far (each resource once).
    static int GetDecodeCount();

private:
    friend class CImageList;
    std::shared_ptr<picture_detail::Source> m_pSource;
    UINT m_nId = 0;
};

// Images of one size cut from pictures (a strip of images side by side),
// drawn by index. A strip is cut (and decoded) when one of its images is
// first drawn or asked for; copies of the list share the cut images.
class CImageList
{
public:
    BOOL Create(int cx, int cy);
    // Adds the picture's images of the list's size, left to right; the index
    // of the first one added, -1 when nothing was added.
    int Add(const CPicture& strip);
    int GetImageCount() const { return m_nCount; }
    CSize GetImageSize() const { return m_size; }
    BOOL Draw(CDC* pDC, int nImage, POINT pt) const;
    // The decoded picture of an image, NULL out of range.
    const QImage* GetPicture(int nImage) const;
    // Removes every image (the list stays usable).
    void DeleteImageList()
    {
        m_strips.clear();
        m_nCount = 0;
    }

private:
    CSize m_size;
    std::vector<std::shared_ptr<picture_detail::Strip>> m_strips;
    int m_nCount = 0;
};
