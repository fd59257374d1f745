#pragma once
// Product sheets and the folder picker: a product sheet is the PDF file
// <folder>/<first character of the key>/<key>.pdf, opened with the desktop's application.

#include <QDialog>
#include <QString>

// The window that owns the desktop call of viewFile; it is never shown.
class TExportUtilities : public QDialog {
    Q_OBJECT

public:
    explicit TExportUtilities(QWidget* owner = nullptr);

private:
    void FormCreate();
};

// Opens the product sheet of the key (the article's catalogue position) in the folder; nothing when
// either is empty. Always 0.
int viewProductFile(const QString& key, const QString& folder);

// Opens a file with the desktop; 0 when handed over, 1 after an information box when it cannot be.
int viewFile(const QString& path);

// The folder picker preset with the path; true when a folder was chosen, and then the path holds it.
bool browseForFolder(QWidget* owner, QString& path, const QString& title);
