#pragma once
// The news window: one news message of the update server at a time, its date as the title, its text
// and an optional link. The link opens through the Internet shortcut "NewsUrl.url" that the window
// writes into its shortcut folder and hands to the desktop.

#include "WindowPlacement.h"

#include <QDialog>
#include <QString>

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class TNewsDlg : public CentredDialog {
    Q_OBJECT

public:
    explicit TNewsDlg(QWidget* owner);

    void setNewsTitle(const QString& title);
    void setNewsText(const QString& text);
    // Shows the link with its title line.
    void setNewsUrl(const QString& link);
    void hideNewsUrl();
    // Writes the shortcut to the link and opens it.
    void openNewsUrl();

public slots:
    void UrlLabelClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend void setShortcutDirectory(TNewsDlg* window, const QString& folder);

    void FormCreate();
    void buildComponents();

    QString shortcutDirectory;
    QGroupBox* NewsGroupBox = nullptr;
    QPlainTextEdit* TextMemo = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* UrlTitleLabel = nullptr;
    QLabel* UrlLabel = nullptr;
    QPushButton* OKBtn = nullptr;
};

// The folder that the window writes its shortcut into.
void setShortcutDirectory(TNewsDlg* window, const QString& folder);
