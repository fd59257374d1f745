#pragma once
// The small non-modal window shown while the program waits on the user-interface thread for
// something long: two progress bars and a message area with a looping animation.

#include "WindowPlacement.h"

#include <QDialog>
#include <QTimer>

class QFrame;
class QGroupBox;
class QLabel;
class QProgressBar;

// A short looping "work in progress" animation painted by the program itself: an arc turning
// around a circle next to a row of dots that a highlight runs along.
class TProgressAnimation : public QWidget {
    Q_OBJECT

public:
    static constexpr int FrameCount = 30;

    explicit TProgressAnimation(QWidget* parent = nullptr);

    void play();
    void stop();
    bool isPlaying() const;
    int currentFrame() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void nextFrame();
    void paintArc(QPainter& painter, const QRectF& area) const;
    void paintDots(QPainter& painter, const QRectF& area) const;

    QTimer timer;
    int frame = 0;
};

class TProgressDialog : public CentredDialog {
    Q_OBJECT

public:
    static constexpr int HeightWithoutMessage = 117;
    static constexpr int HeightWithMessage = 185;

    explicit TProgressDialog(QWidget* owner);

    virtual void setMax(int maximum, int globalMaximum);
    virtual void setPosition(int position, int globalPosition);
    virtual void stepIt();
    virtual void showProgressMessage(const QString& text);
    virtual void hideProgressMessage();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormCreate();
    void buildComponents();
    void setWindowHeight(int height);

    QFrame* Panel2 = nullptr;
    QGroupBox* GroupBox = nullptr;
    QFrame* Panel3 = nullptr;
    QFrame* Panel1 = nullptr;
    QLabel* Image1 = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QProgressBar* GlobalBar = nullptr;
    QGroupBox* AnimateGroupBox = nullptr;
    TProgressAnimation* Animate = nullptr;
};
