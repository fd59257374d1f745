#pragma once
// Where windows appear, and how their frame looks.

#include <Qt>

class QWidget;

// The frame of a plain dialog: title bar, system menu and close button, nothing to resize it with.
inline constexpr Qt::WindowFlags dialogWindowFlags =
    Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

// Centres the window on the screen of its parent, or on the primary screen.
void centreOnScreen(QWidget* window);
