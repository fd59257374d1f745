#pragma once
// Starting documents and programs: shellOpen without waiting (synchronisation program, installer,
// news link) and runAndWait hidden and awaited behind a progress window (the SQL tool).

#include <QString>

#include <functional>

class QUrl;
class QWidget;

// Opens a document or link with the desktop's application (xdg-open); 0 started, 1 failed, no message.
// A program (an executable file) is started detached, in the given directory when it is not empty.
int shellOpen(const QString& file, const QString& directory, QWidget* owner);

// Starts the program hidden and waits for it in one-second steps, at most `seconds` of them and at
// least one, behind a progress window showing `message`. 0: it ended in time; 2: it still runs and is
// left running; 1: it could not be started, or an error was raised ("Errore:\n" box, caption `message`).
int runAndWait(const QString& file, const QString& parameters, const QString& message, int seconds,
               QWidget* owner);

// Hands a document or link to the desktop; true when the desktop accepted it.
bool openWithDesktop(const QUrl& url);

// Replaces what openWithDesktop calls (tests); an empty function restores QDesktopServices::openUrl.
using DesktopOpener = std::function<bool(const QUrl&)>;
void setDesktopOpener(DesktopOpener opener);
