/*
 * Routes every event delivery through notify, which catches any exception a handler throws, shows
 * it in an error box and reports the event as not handled.
 */
#include "Application.h"

#include "MessageBox.h"

#include <exception>

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        showException(&error);
    } catch (...) {
        showException(nullptr);
    }
    return false;
}

void Application::showException(const std::exception* error)
{
    // An exception of unknown type gives an empty message text.
    showError(error ? QString::fromUtf8(error->what()) : QString());
}
