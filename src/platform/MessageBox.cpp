/*
 * Shows message boxes through a replaceable service. messageDlg, messageBox and messageBeep all go
 * to the current service, which is a QMessageBox dialog unless another one is installed. The
 * dialog service turns each requested button id into a translated button with a role, makes the
 * first one the default, and returns the id of the button clicked. runReportingErrors runs an
 * operation and shows its std::exception as an error box.
 */
#include "MessageBox.h"

#include "PlatformError.h"
#include "Translation.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

QMessageBox::Icon toQtIcon(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Error: return QMessageBox::Critical;
    case MsgIcon::Warning: return QMessageBox::Warning;
    case MsgIcon::Information: return QMessageBox::Information;
    case MsgIcon::Question: return QMessageBox::Question;
    case MsgIcon::None: break;
    }
    // MsgIcon::None, and any value not listed above, gives a box without an icon.
    return QMessageBox::NoIcon;
}

QString buttonText(int button)
{
    switch (button) {
    case MsgOk: return _("OK");
    case MsgCancel: return _("Annulla");
    case MsgAbort: return _("Interrompi");
    case MsgRetry: return _("Riprova");
    case MsgIgnore: return _("Ignora");
    case MsgYes: return _("Sì");
    case MsgNo: return _("No");
    }
    // An id not listed above gets an empty label.
    return QString();
}

QMessageBox::ButtonRole buttonRole(int button)
{
    switch (button) {
    case MsgOk:
    case MsgYes:
    case MsgRetry: return QMessageBox::AcceptRole;
    case MsgNo: return QMessageBox::NoRole;
    case MsgCancel:
    case MsgAbort: return QMessageBox::RejectRole;
    }
    // MsgIgnore and any unlisted id fall here.
    return QMessageBox::ActionRole;
}

class DialogMessageBoxService : public MessageBoxService {
public:
    int show(const MessageBoxRequest& request) override
    {
        // The parent is the window active at the call, which may be none.
        QMessageBox box(toQtIcon(request.icon), request.caption, request.text, QMessageBox::NoButton,
                        QApplication::activeWindow());
        QList<QPair<QAbstractButton*, int>> buttons;
        for (int id : request.buttons)
            buttons.append({box.addButton(buttonText(id), buttonRole(id)), id});
        if (!buttons.isEmpty())
            box.setDefaultButton(static_cast<QPushButton*>(buttons.first().first));
        box.exec();
        for (const auto& [button, id] : buttons) {
            if (box.clickedButton() == button)
                return id;
        }
        // When the clicked button is none of the requested ones, for example when no buttons were
        // requested, the caller gets MsgCancel.
        return MsgCancel;
    }
};

DialogMessageBoxService defaultService;
MessageBoxService* currentService = &defaultService;

QString captionFor(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Error: return _("Errore");
    case MsgIcon::Warning: return _("Avvertenza");
    case MsgIcon::Information: return _("Informazione");
    case MsgIcon::Question: return _("Conferma");
    case MsgIcon::None: break;
    }
    return QString();
}

} // namespace

void MessageBoxService::beep()
{
    QApplication::beep();
}

MessageBoxService& messageBoxService()
{
    return *currentService;
}

void setMessageBoxService(MessageBoxService* service)
{
    // Passing nullptr puts the dialog service back.
    currentService = service ? service : &defaultService;
}

int messageDlg(const QString& text, MsgIcon icon, const QList<int>& buttons)
{
    // The caption comes from the icon: MsgIcon::None gives an empty caption.
    return currentService->show({text, captionFor(icon), icon, buttons});
}

int messageBox(const QString& text, const QString& caption, MsgIcon icon, const QList<int>& buttons)
{
    return currentService->show({text, caption, icon, buttons});
}

void messageBeep()
{
    currentService->beep();
}

void showError(const QString& text)
{
    messageDlg(text, MsgIcon::Error, {MsgOk});
}

bool runReportingErrors(const std::function<void()>& operation)
{
    // Gives true only when the operation returns normally. SilentAbort gives false without a
    // message, and exceptions not derived from std::exception go on to the caller.
    try {
        operation();
        return true;
    } catch (const SilentAbort&) {
    } catch (const std::exception& error) {
        showError(errorText(error));
    }
    return false;
}
