#pragma once
// Every message box of the program, and the warning beep, goes through one service, so tests can
// record the boxes and the beeps and answer the boxes.

#include <QList>
#include <QString>

#include <functional>

class QWidget;

enum class MsgIcon { None, Error, Warning, Information, Question };

// Button ids double as the answers; the numbers are the modal results the windows use.
enum MsgButton { MsgOk = 1, MsgCancel = 2, MsgAbort = 3, MsgRetry = 4, MsgIgnore = 5, MsgYes = 6, MsgNo = 7 };

struct MessageBoxRequest {
    QString text;
    QString caption;
    MsgIcon icon = MsgIcon::None;
    QList<int> buttons;
};

class MessageBoxService {
public:
    virtual ~MessageBoxService() = default;
    // Shows the box and returns the button chosen (MsgCancel when it was closed otherwise).
    virtual int show(const MessageBoxRequest& request) = 0;
    // The desktop's warning sound, as for a key that is refused.
    virtual void beep();
};

// The service in force; the default shows real dialogs.
MessageBoxService& messageBoxService();
// Replaces the service (tests); nullptr restores the default. The caller keeps ownership.
void setMessageBoxService(MessageBoxService* service);

// The class library's message dialog: caption from the icon ("Errore", "Avvertenza", ...).
int messageDlg(const QString& text, MsgIcon icon, const QList<int>& buttons);
// The operating system's message box: caption given by the caller.
int messageBox(const QString& text, const QString& caption, MsgIcon icon, const QList<int>& buttons);

// The warning sound of the service in force.
void messageBeep();

// An error box with an OK button.
void showError(const QString& text);

// Runs an operation the user started: a silent abort (SilentAbort) is dropped, any other error is
// shown in an error box. Returns whether the operation ran through.
bool runReportingErrors(const std::function<void()>& operation);
