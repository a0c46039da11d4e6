// The main window's menus as data: one row an item, in menu order.
#pragma once

struct MenuRow {
    const char* menuName; // the top-level menu's name, empty for an item
    const char* name;     // the item's name; "-" for a separator
    const char* caption;
    const char* shortcut; // in QKeySequence's portable text form
};

extern const MenuRow kMenuTable[];
extern const int kMenuTableSize;
