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

// Runs a command of a window; an error it raises is shown in an error box right there, so that it never
// unwinds through the toolkit's signal delivery and the window stays usable.
template <typename Command>
void runGuarded(Command&& command)
{
    try {
        command();
    } catch (const std::exception& error) {
        Application::showException(&error);
    }
}
