#pragma once
// Where windows appear, and how their frame looks.

#include <QDialog>
#include <Qt>

class QShowEvent;
class QWidget;

// The frame of a plain dialog: title bar, system menu and close button, nothing to resize it with.
inline constexpr Qt::WindowFlags dialogWindowFlags =
    Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

// Centres the window on the screen of its parent, or on the primary screen.
void centreOnScreen(QWidget* window);

// A dialog that appears centred on the screen each time the program shows it; a window the window
// system shows again (restored from minimised) stays where it was.
class CentredDialog : public QDialog {
    Q_OBJECT

public:
    using QDialog::QDialog;

protected:
    void showEvent(QShowEvent* event) override;
};
