#include "platform/windowplacement.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace {

void applyNow(QWidget* w, const OuterPlacement& p) {
    const QRect frame = w->frameGeometry();
    const int extraW = frame.width() - w->width();
    const int extraH = frame.height() - w->height();
    const int x = p.hasX ? p.x : frame.x();
    const int y = p.hasY ? p.y : frame.y();
    if (p.hasX || p.hasY)
        w->move(x, y);
    const int width = p.hasWidth ? p.width - extraW : w->width();
    const int height = p.hasHeight ? p.height - extraH : w->height();
    if (p.hasWidth || p.hasHeight)
        w->resize(qMax(width, 0), qMax(height, 0));
}

// Applies the outer size again on the first show, when the frame is known.
class PendingPlacement : public QObject {
public:
    PendingPlacement(QWidget* w, const OuterPlacement& p) : QObject(w), m_placement(p) {
        setObjectName(QStringLiteral("pendingPlacement"));
        w->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            auto* w = static_cast<QWidget*>(watched);
            w->removeEventFilter(this);
            applyNow(w, m_placement);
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
    for (QObject* pending : window->findChildren<QObject*>(QStringLiteral("pendingPlacement"),
                                                           Qt::FindDirectChildrenOnly))
        delete pending;
    applyNow(window, placement);
    if (!window->isVisible() && (placement.hasWidth || placement.hasHeight))
        new PendingPlacement(window, placement);
}
