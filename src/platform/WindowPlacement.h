#pragma once
// Where windows appear.

class QWidget;

// Centres the window on the screen of its parent, or on the primary screen.
void centreOnScreen(QWidget* window);
