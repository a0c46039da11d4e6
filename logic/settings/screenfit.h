// Where a window goes so that it can be seen: a stored placement is fitted to
// the screens that exist now. Screens are their available geometries (without
// panels and docks); a screen may have been removed, moved or made smaller
// since the placement was stored, and a settings file may hold any number.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class NameValueList;

namespace screenfit {

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Rect& o) const {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
};

// A window's placement as the settings keep it: the outer frame's left, top,
// width and height, each one present or not.
struct Stored {
    bool hasX = false, hasY = false, hasWidth = false, hasHeight = false;
    int x = 0, y = 0, width = 0, height = 0;
    bool any() const { return hasX || hasY || hasWidth || hasHeight; }
};

// The lines prefix + "X", "Y", "width" and "height"; an empty value is absent,
// a number beyond int is cut to int.
Stored readStored(const NameValueList& settings, const std::string& prefix);

// The stored values over the window's current frame: what is absent, and a
// size of zero or less, stays as it is now.
Rect wantedRect(const Stored& stored, const Rect& current);

// The rectangle to give the window. Its size is cut to the screen it mostly
// overlaps (the primary screen when it overlaps none), at least one pixel a
// side. A window lying wholly on the screens, and no larger than the one it
// then mostly overlaps, stays where it is, even across two of them; any other
// is moved wholly onto the screen first chosen. With no screen at
// all, wanted comes back unchanged.
Rect fitToScreens(const Rect& wanted, const std::vector<Rect>& screens, size_t primary);

// Whether every point of r lies on one of the screens (r empty: true).
bool onScreens(const Rect& r, const std::vector<Rect>& screens);

} // namespace screenfit
