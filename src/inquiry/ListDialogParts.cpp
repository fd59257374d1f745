/*
 * Holds helpers that several list windows share: a fixed-size, non-default pick button from the
 * program's icons, filling a customer edit from the customer list in pick mode, and running a
 * dialog modally.
 */
#include "ListDialogParts.h"

#include "ComponentName.h"
#include "CustomerDialog.h"
#include "Dataobjects.h"

#include <QCoreApplication>
#include <QDialog>
#include <QIcon>
#include <QLineEdit>
#include <QPushButton>

QPushButton* newPickButton(QWidget* parent, const char* name, const QString& icon)
{
    auto* button = named(new QPushButton(QIcon(QStringLiteral(":/icons/") + icon), QString(), parent), name);
    // The button never becomes the default when focused, so Enter is left to the dialog.
    button->setAutoDefault(false);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

bool pickCustomerInto(QLineEdit& customerEdit, const QString& agentId, QWidget* owner, TMainForm* mainForm)
{
    CustomerObject customer;
    // Only 1 means a customer was copied.
    if (selectCustomer(customer, agentId, CustomerPickMode, owner, mainForm) != 1)
        return false;
    customerEdit.setText(customer.getCustomerId());
    return true;
}

int runModal(QDialog& dialog)
{
    const int result = dialog.exec();
    // Pending events are handled before the result goes back.
    QCoreApplication::processEvents();
    return result;
}
