#include "logic/settings/screenfit.h"

#include "logic/settings/namevaluelist.h"
#include "logic/text/textutil.h"

#include <algorithm>
#include <cstdint>

namespace screenfit {

namespace {

// Edges in 64 bits: a stored left of 2147483647 with any width overflows int.
struct Box {
    int64_t left, top, right, bottom; // right and bottom exclusive
    bool empty() const { return left >= right || top >= bottom; }
};

Box boxOf(const Rect& r) {
    return {r.x, r.y, int64_t(r.x) + std::max(r.width, 0), int64_t(r.y) + std::max(r.height, 0)};
}

int64_t overlapArea(const Box& a, const Box& b) {
    const int64_t w = std::min(a.right, b.right) - std::max(a.left, b.left);
    const int64_t h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return w > 0 && h > 0 ? w * h : 0;
}

// Whether the screens from index `from` on cover all of box: what one screen
// leaves uncovered (at most four pieces) must be covered by the others.
bool covered(const Box& box, const std::vector<Rect>& screens, size_t from) {
    if (box.empty())
        return true;
    for (size_t i = from; i < screens.size(); ++i) {
        const Box s = boxOf(screens[i]);
        if (s.empty() || overlapArea(box, s) == 0)
            continue;
        const int64_t top = std::max(box.top, s.top), bottom = std::min(box.bottom, s.bottom);
        const Box pieces[] = {
            {box.left, box.top, box.right, s.top},                 // above
            {box.left, s.bottom, box.right, box.bottom},           // below
            {box.left, top, std::min(box.right, s.left), bottom},  // left
            {std::max(box.left, s.right), top, box.right, bottom}, // right
        };
        for (const Box& piece : pieces)
            if (!piece.empty() && !covered(piece, screens, i + 1))
                return false;
        return true;
    }
    return false;
}

int clampedStart(int64_t start, int64_t length, int64_t screenStart, int64_t screenLength) {
    return int(std::clamp(start, screenStart, screenStart + screenLength - length));
}

// The screen with the largest part of r; the primary one when r is on none.
size_t mostOverlapped(const Rect& r, const std::vector<Rect>& screens, size_t primary) {
    const Box box = boxOf(r);
    size_t best = primary < screens.size() ? primary : 0;
    int64_t bestArea = 0;
    for (size_t i = 0; i < screens.size(); ++i) {
        const int64_t area = overlapArea(box, boxOf(screens[i]));
        if (area > bestArea) {
            bestArea = area;
            best = i;
        }
    }
    return best;
}

} // namespace

Stored readStored(const NameValueList& settings, const std::string& prefix) {
    Stored s;
    auto read = [&](const char* key, bool& has, int& value) {
        const std::string v = settings.value(prefix + key);
        has = !v.empty();
        if (has)
            value = textutil::numberof(v);
    };
    read("X", s.hasX, s.x);
    read("Y", s.hasY, s.y);
    read("width", s.hasWidth, s.width);
    read("height", s.hasHeight, s.height);
    return s;
}

Rect wantedRect(const Stored& stored, const Rect& current) {
    return {stored.hasX ? stored.x : current.x, stored.hasY ? stored.y : current.y,
            stored.hasWidth && stored.width > 0 ? stored.width : current.width,
            stored.hasHeight && stored.height > 0 ? stored.height : current.height};
}

bool onScreens(const Rect& r, const std::vector<Rect>& screens) {
    return covered(boxOf(r), screens, 0);
}

Rect fitToScreens(const Rect& wanted, const std::vector<Rect>& screens, size_t primary) {
    if (screens.empty())
        return wanted;
    const Rect& screen = screens[mostOverlapped(wanted, screens, primary)];
    Rect fitted = wanted;
    fitted.width = std::clamp(wanted.width, 1, std::max(screen.width, 1));
    fitted.height = std::clamp(wanted.height, 1, std::max(screen.height, 1));
    // Kept where it is when wholly on the screens and no larger than the one
    // it now mostly overlaps (so that fitting again changes nothing). Many
    // screens make the cover test slow; then only the one screen counts.
    const Rect& now = screens[mostOverlapped(fitted, screens, primary)];
    if (fitted.width <= now.width && fitted.height <= now.height &&
        (screens.size() <= 8 ? onScreens(fitted, screens) : onScreens(fitted, {now})))
        return fitted;
    fitted.x = clampedStart(wanted.x, fitted.width, screen.x, std::max(screen.width, 1));
    fitted.y = clampedStart(wanted.y, fitted.height, screen.y, std::max(screen.height, 1));
    return fitted;
}

} // namespace screenfit
