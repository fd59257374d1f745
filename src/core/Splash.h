#pragma once
// The info box: the program's logo, version, legal text and company name. It can close itself after
// a time-out and hide its button, so that it also serves as a splash window.

#include <QDialog>

class QLabel;
class QPushButton;
class QTimer;

class TSplashDlg : public QDialog {
    Q_OBJECT

public:
    explicit TSplashDlg(QWidget* owner);

    // 0 or less: no time-out; otherwise the box closes itself after that many milliseconds.
    void setTimeout(int milliseconds);
    void setCloseVisible(bool visible);
    // Escape and the title-bar button close the box like its button.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void InfoTimerTimer();

    QLabel* VersionLabel = nullptr;
    QLabel* CopyrightLabel = nullptr;
    QPushButton* CloseBitBtn = nullptr;
    QTimer* InfoTimer = nullptr;
};
