#include "ListDialogParts.h"

#include <QIcon>
#include <QPushButton>

QPushButton* newPickButton(QWidget* parent, const char* name, const QString& icon)
{
    auto* button = new QPushButton(QIcon(QStringLiteral(":/icons/") + icon), QString(), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}
