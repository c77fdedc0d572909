/*
 * Puts off the building of an icon behind a QIconEngine that passes drawing, pixmap and size
 * requests on to a real icon. MakeLazyIcon stores the maker function in a shared state; the first
 * request that needs the real icon runs it, and the result then serves the engine and its clones.
 */
#include "platform/LazyIcon.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <memory>
#include <optional>
#include <utility>

namespace {

// The made icon is shared by every copy of the engine, so it is made once.
struct LazyIconState
{
    std::function<QIcon()> make;
    std::optional<QIcon> icon;

    const QIcon& Icon()
    {
        if (!icon) {
            // An empty function gives a null icon; calling it would throw.
            icon = make ? make() : QIcon();
            // Dropping the function frees what it captured, such as a copied image list.
            make = nullptr;
        }
        return *icon;
    }
};

class CLazyIconEngine : public QIconEngine
{
public:
    explicit CLazyIconEngine(std::shared_ptr<LazyIconState> state) : m_state(std::move(state)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        m_state->Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return m_state->Icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return m_state->Icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return m_state->Icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return m_state->Icon().availableSizes(mode, state);
    }
    // Answers without making the icon: false until then, so callers still go on to draw it.
    bool isNull() override { return m_state->icon && m_state->icon->isNull(); }
    QString key() const override { return QStringLiteral("tvork.lazy"); }
    QIconEngine* clone() const override { return new CLazyIconEngine(m_state); }

private:
    std::shared_ptr<LazyIconState> m_state;
};

}  // namespace

QIcon MakeLazyIcon(std::function<QIcon()> make)
{
    auto state = std::make_shared<LazyIconState>();
    state->make = std::move(make);
    // The QIcon takes ownership of the engine.
    return QIcon(new CLazyIconEngine(std::move(state)));
}
