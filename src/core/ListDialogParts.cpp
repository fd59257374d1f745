#include "ListDialogParts.h"

#include "ComponentName.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QIcon>
#include <QPushButton>

QPushButton* newPickButton(QWidget* parent, const char* name, const QString& icon)
{
    auto* button = named(new QPushButton(QIcon(QStringLiteral(":/icons/") + icon), QString(), parent), name);
    button->setAutoDefault(false);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

void bindButtonToAction(QPushButton* button, QAction* action)
{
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
