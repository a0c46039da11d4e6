// Where a window goes so that it can be seen: a stored placement is fitted to
// the screens that exist now. Screens are their available geometries (without
// panels and docks); a screen may have been removed, moved or made smaller
// since the placement was stored, and a settings file may hold any number.
#pragma once

#include <cstddef>
#include <vector>

namespace screenfit {

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Rect& o) const {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
};

// The rectangle to give the window. Its size is cut to the screen it mostly
// overlaps (the primary screen when it overlaps none), at least one pixel a
// side. A window lying wholly on the screens stays where it is, even across
// two of them; any other is moved wholly onto that screen. With no screen at
// all, wanted comes back unchanged.
Rect fitToScreens(const Rect& wanted, const std::vector<Rect>& screens, size_t primary);

// Whether every point of r lies on one of the screens (r empty: true).
bool onScreens(const Rect& r, const std::vector<Rect>& screens);

} // namespace screenfit
