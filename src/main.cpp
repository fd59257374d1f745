// The program's entry point: fixed formats, the application object and the main window.

#include "Application.h"
#include "FormatSettings.h"
#include "Main.h"

int main(int argc, char** argv)
{
    Application app(argc, argv);
    setFixedFormats();
    Application::setApplicationName(QStringLiteral("quorlaAgent"));
    Application::setWindowIcon(QIcon(QStringLiteral(":/icons/logo.svg")));
    try {
        TMainForm mainForm;
        mainForm.show();
        return Application::exec();
    } catch (const std::exception& error) {
        Application::showException(&error);
    } catch (...) {
        Application::showException(nullptr);
    }
    return 1;
}
