#pragma once
// The application object: an exception that escapes an event handler is shown in an error box and
// the program goes on, as a desktop user expects, instead of ending the process.

#include <QApplication>

class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
    // The standard display of an exception that no handler caught.
    static void showException(const std::exception* error);
};
