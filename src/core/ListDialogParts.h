#pragma once
// Small parts that several list windows, and the windows they open, share beyond the list-window design.

#include <QColor>
#include <QString>

class QAction;
class QDialog;
class QIcon;
class QPushButton;
class QWidget;

// Alignments of grid columns: texts and dates on the left, amounts on the right.
inline constexpr Qt::Alignment leftAligned = Qt::AlignLeft | Qt::AlignVCenter;
inline constexpr Qt::Alignment rightAligned = Qt::AlignRight | Qt::AlignVCenter;

// Light green, the platform colour 12313001 (BBE1A9 in its blue-green-red order): rows that still
// need the agent's attention stand out in it.
inline const QColor lightGreenRow{0xA9, 0xE1, 0xBB};

// An icon of the program's icons, by file name; the empty name gives no icon.
QIcon programIcon(const QString& file);

// A button of a window's button row, with an icon of the program's icons (or none): never the default
// button on its own, and at least as wide as its neighbours.
QPushButton* newDialogButton(QWidget* parent, const char* caption, const char* name, const QString& icon);

// A small button beside a filter edit that opens a chooser for it; icon is a file of the program's
// icons.
QPushButton* newPickButton(QWidget* parent, const char* name, const QString& icon);

// The button runs the action and follows its enabled state.
void bindButtonToAction(QPushButton* button, QAction* action);

// Runs the window modally and then lets the events its closing left behind be handled before the
// caller goes on; the window's modal result.
int runModal(QDialog& dialog);
