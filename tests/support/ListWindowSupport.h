#pragma once
// Test helpers for the list windows.

#include "ListDialog.h"
#include "TestSupport.h"

#include <QDate>

// Sets a window's checked date picker: ticked with the date when the date is valid, else unticked.
inline void setPickerDate(QWidget* window, const char* picker, const QDate& date)
{
    auto* datePicker = component<CheckedDatePicker>(window, picker);
    datePicker->setChecked(date.isValid());
    if (date.isValid())
        datePicker->setDate(date);
}
