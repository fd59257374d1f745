#pragma once
// Small parts that several list windows share beyond the list-window design itself.

#include <QColor>
#include <QString>

class QPushButton;
class QWidget;

// Light green, the platform colour 12313001 (BBE1A9 in its blue-green-red order): rows that still
// need the agent's attention stand out in it.
inline const QColor lightGreenRow{0xA9, 0xE1, 0xBB};

// A small button beside a filter edit that opens a chooser for it; icon is a file of the program's
// icons.
QPushButton* newPickButton(QWidget* parent, const char* name, const QString& icon);
