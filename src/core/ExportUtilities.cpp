/*
 * Opens files with the desktop's application and shows the folder picker. viewProductFile builds
 * the product-sheet path and hands it to viewFile. viewFile asks openFailure for a reason and
 * shows it in an information box when the file cannot be opened.
 */
#include "ExportUtilities.h"

#include "MessageBox.h"
#include "Shellexecuter.h"
#include "Translation.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>

#include <memory>

namespace {

// Why the desktop could not open the file; empty when it took it.
QString openFailure(const QString& path)
{
    // A missing file is reported before the desktop is asked to open it.
    if (!QFileInfo::exists(path))
        return _("Impossibile trovare il file ") + QDir::toNativeSeparators(path);
    // The URL is built from the absolute path, so a relative path resolves against the working
    // directory.
    if (!openWithDesktop(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath())))
        return _("Nessuna applicazione ha potuto aprire il file ") + QDir::toNativeSeparators(path);
    return QString();
}

} // namespace

TExportUtilities::TExportUtilities(QWidget* owner)
    : QDialog(owner)
{
    FormCreate();
}

void TExportUtilities::FormCreate()
{
    setObjectName(QStringLiteral("ExportUtilities"));
    setWindowTitle(N_("ExportUtilities"));
    translateComponent(this);
}

int viewProductFile(const QString& key, const QString& folder)
{
    if (!key.isEmpty() && !folder.isEmpty())
        viewFile(folder + u'/' + key.front() + u'/' + key + QStringLiteral(".pdf"));
    return 0;
}

int viewFile(const QString& path)
{
    // The never-shown window stands for the program's window that hands the file over.
    const auto owner = std::make_unique<TExportUtilities>();
    const QString failure = openFailure(path);
    if (failure.isEmpty())
        return 0;
    messageDlg(QStringLiteral("ExportUtilities::viewFile()") + QStringLiteral(": shell execute error\n") + failure,
               MsgIcon::Information, {MsgOk});
    return 1;
}

bool browseForFolder(QWidget* owner, QString& path, const QString& title)
{
    const QString chosen = QFileDialog::getExistingDirectory(
        owner, title, path, QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    // A cancelled picker returns an empty string, and the caller's path is then left unchanged.
    if (chosen.isEmpty())
        return false;
    path = chosen;
    return true;
}
