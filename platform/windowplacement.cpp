/*
 * Fits a stored outer frame to the present screens and moves and resizes the window to match. A
 * visible window is placed once. A hidden one is placed at once and again on its first show,
 * through an event filter that carries the placement until then.
 */
#include "platform/windowplacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

namespace {

std::vector<screenfit::Rect> availableScreens(size_t& primary) {
    std::vector<screenfit::Rect> rects;
    primary = 0;
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (QScreen* screen : screens) {
        if (screen == QGuiApplication::primaryScreen())
            primary = rects.size();
        const QRect r = screen->availableGeometry();
        rects.push_back({r.x(), r.y(), r.width(), r.height()});
    }
    return rects;
}

// The stored values, fitted to the screens: a placement from another screen
// set-up or an edited file never puts the window out of sight or makes it
// larger than the screen.
void applyNow(QWidget* w, const OuterPlacement& p) {
    if (!p.any())
        return;
    const QRect frame = w->frameGeometry();
    // What the frame adds around the contents, since resize() takes the inner size: a frame 816
    // wide around 800 gives 16, so a wanted width of 1000 becomes resize(984). Before the first
    // show both may be 0.
    const int extraW = frame.width() - w->width();
    const int extraH = frame.height() - w->height();
    const screenfit::Rect wanted =
        screenfit::wantedRect(p, {frame.x(), frame.y(), frame.width(), frame.height()});
    size_t primary = 0;
    const std::vector<screenfit::Rect> screens = availableScreens(primary);
    const screenfit::Rect r = screenfit::fitToScreens(wanted, screens, primary);
    if (r.x != frame.x() || r.y != frame.y())
        w->move(r.x, r.y);
    if (r.width != frame.width() || r.height != frame.height())
        w->resize(qMax(r.width - extraW, 0), qMax(r.height - extraH, 0));
}

// Applies the placement again on the first show, when the frame is known.
class PendingPlacement : public QObject {
public:
    // The window owns this object, so it goes with a window that is never shown. The object name
    // is how applyOuterPlacement finds it again.
    PendingPlacement(QWidget* w, const OuterPlacement& p) : QObject(w), m_placement(p) {
        setObjectName(QStringLiteral("pendingPlacement"));
        w->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            auto* w = static_cast<QWidget*>(watched);
            w->removeEventFilter(this);
            applyNow(w, m_placement);
            // Not a plain delete, as the object is still inside its own event filter.
            deleteLater();
        }
        return false;
    }

private:
    OuterPlacement m_placement;
};

} // namespace

QRect outerGeometry(const QWidget* window) {
    return window->frameGeometry();
}

void applyOuterPlacement(QWidget* window, const OuterPlacement& placement) {
    // A placement still waiting from an earlier call would override this one on the first show.
    for (QObject* pending : window->findChildren<QObject*>(QStringLiteral("pendingPlacement"),
                                                           Qt::FindDirectChildrenOnly))
        delete pending;
    applyNow(window, placement);
    if (!window->isVisible() && placement.any())
        new PendingPlacement(window, placement);
}

void centreOnPrimaryScreen(QWidget* window) {
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() -
                     QPoint(window->width() / 2, window->height() / 2));
}
