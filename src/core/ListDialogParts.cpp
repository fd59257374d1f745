/*
 * Builds the shared parts of the list windows and the windows they open: icons taken from the
 * program's icons, buttons for a window's button row or for a spot beside a filter, a button tied
 * to an action, and a modal run whose result comes back only after the events left by the window's
 * closing have been handled.
 */
#include "ListDialogParts.h"

#include "ComponentName.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QIcon>
#include <QPushButton>

QIcon programIcon(const QString& file)
{
    // An empty name gives a null icon instead of looking up the bare folder path.
    return file.isEmpty() ? QIcon() : QIcon(QStringLiteral(":/icons/") + file);
}

QPushButton* newDialogButton(QWidget* parent, const char* caption, const char* name, const QString& icon)
{
    auto* button = named(new QPushButton(programIcon(icon), QString::fromUtf8(caption), parent), name);
    // Not auto-default, so a focused button does not take over Enter from the window's default
    // button.
    button->setAutoDefault(false);
    button->setMinimumWidth(96);
    return button;
}

QPushButton* newPickButton(QWidget* parent, const char* name, const QString& icon)
{
    auto* button = named(new QPushButton(programIcon(icon), QString(), parent), name);
    button->setAutoDefault(false);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

void bindButtonToAction(QPushButton* button, QAction* action)
{
    // Copies the state now, because enabledChanged fires only on later changes.
    button->setEnabled(action->isEnabled());
    QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
    QObject::connect(action, &QAction::enabledChanged, button, &QPushButton::setEnabled);
}

int runModal(QDialog& dialog)
{
    const int result = dialog.exec();
    QCoreApplication::processEvents();
    return result;
}
