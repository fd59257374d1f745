#pragma once
// The synchronisation step of the main window's Sync command and of the login dialog's Sync.

#include <functional>

class MainServices;
class QWidget;

// After the user's confirmation, marks the user's confirmed orders as sent, then (but for database
// kind "0") runs closeQueries and starts the mobile client's synchronisation program, ending the
// application. 1 when the user cancels or the program cannot be started, 0 for kind "0", -1 when the
// program runs and the application is ending.
int syncDatabase(MainServices& mainForm, QWidget* owner, const std::function<void()>& closeQueries);
