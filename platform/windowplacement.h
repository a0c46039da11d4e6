// Window placements as the settings keep them: the outer frame's left, top,
// width and height. A window that has not been shown yet has no frame, so
// placement is applied again once the frame is known. Every placement is
// fitted to the screens that exist (core/screenfit.h).
#pragma once

#include "logic/settings/screenfit.h"

#include <QRect>

class QWidget;

using OuterPlacement = screenfit::Stored;

QRect outerGeometry(const QWidget* window);
void applyOuterPlacement(QWidget* window, const OuterPlacement& placement);

// Centres a window on the primary screen's free area (a dialog does so as it is shown).
void centreOnPrimaryScreen(QWidget* window);
