// How the desktop knows the editor's windows: the desktop entry they belong
// to and the icon they show.
#pragma once

#include <QIcon>
#include <QString>

// The name of the installed desktop entry, without ".desktop".
QString desktopEntryName();

// The editor's own icon, bundled with the program; the icon theme's entry of
// the same name only when the bundled one cannot be drawn (no SVG support).
QIcon applicationIcon();

// Tells the window system both, for every window of this application.
void applyDesktopIdentity();
