/*
 * Shows a fixed-size progress window for long operations that run on the caller's thread. The
 * window holds an operation bar, an optional grey overall bar and a hidden message box with a
 * drawn waiting animation. setMax decides which bars show, and setPosition or stepIt move them.
 * showProgressMessage and hideProgressMessage switch the message box and the window height
 * together, and processEvents lets the window repaint while the caller keeps the event loop busy.
 */
#include "ProgressDialog.h"

#include "ComponentName.h"
#include "Translation.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int WindowWidth = 380;
constexpr int BorderWidth = 5;
constexpr int BarHeight = 16;
// One frame every 40 ms, 25 frames a second; one loop of the animation lasts FrameCount times
// this.
constexpr int FrameIntervalMs = 40;
constexpr int DotCount = 14;
const QColor AccentColour(0x2f, 0x6d, 0xb5);
const QColor GlobalBarColour(128, 128, 128);

QFrame* panel(QWidget* parent, const char* name)
{
    auto* frame = named(new QFrame(parent), name);
    frame->setFrameShape(QFrame::NoFrame);
    return frame;
}

// Bars show no percentage text and start at 0 with Qt's default range until setMax sets their
// maxima.
QProgressBar* bar(QWidget* parent, const char* name)
{
    auto* progressBar = named(new QProgressBar(parent), name);
    progressBar->setTextVisible(false);
    progressBar->setFixedHeight(BarHeight);
    progressBar->setValue(0);
    return progressBar;
}

// QProgressBar ignores a value outside its range, so stepping past the maximum leaves the bar full
// rather than failing.
void stepBar(QProgressBar* progressBar)
{
    progressBar->setValue(progressBar->value() + 1);
}

} // namespace

TProgressAnimation::TProgressAnimation(QWidget* parent)
    : QWidget(parent)
{
    timer.setInterval(FrameIntervalMs);
    connect(&timer, &QTimer::timeout, this, &TProgressAnimation::nextFrame);
}

void TProgressAnimation::play()
{
    // Resetting to frame 0 makes each message start its animation from the same position.
    frame = 0;
    timer.start();
    update();
}

void TProgressAnimation::stop()
{
    timer.stop();
}

bool TProgressAnimation::isPlaying() const
{
    return timer.isActive();
}

int TProgressAnimation::currentFrame() const
{
    return frame;
}

QSize TProgressAnimation::sizeHint() const
{
    return {240, 32};
}

void TProgressAnimation::nextFrame()
{
    frame = (frame + 1) % FrameCount;
    update();
}

void TProgressAnimation::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The circle is the widget height capped at 28, less 4 pixels; at the 32-pixel size hint that
    // is 24, drawn 6 pixels from the left and centred vertically.
    const qreal side = std::min(height(), 28) - 4;
    const QRectF arcArea(6, (height() - side) / 2.0, side, side);
    paintArc(painter, arcArea);
    // The dot row starts 14 pixels right of the circle and keeps a 6-pixel margin on the right.
    const qreal dotsLeft = arcArea.right() + 14;
    paintDots(painter, QRectF(dotsLeft, 0, width() - dotsLeft - 6, height()));
}

// A quarter arc turning once around a faint circle in FrameCount frames.
void TProgressAnimation::paintArc(QPainter& painter, const QRectF& area) const
{
    QColor track = AccentColour;
    track.setAlpha(45);
    painter.setPen(QPen(track, 3.5));
    painter.drawEllipse(area);
    painter.setPen(QPen(AccentColour, 3.5, Qt::SolidLine, Qt::RoundCap));
    // Qt angles are in sixteenths of a degree, counterclockwise from 3 o'clock. The arc starts at
    // 12 o'clock and moves clockwise by frame/FrameCount of a turn, and the negative span draws
    // 100 degrees clockwise from there.
    const int startAngle = 90 * 16 - frame * 360 * 16 / FrameCount;
    painter.drawArc(area, startAngle, -100 * 16);
}

// A highlight with a fading tail running along a row of dots, once per loop.
void TProgressAnimation::paintDots(QPainter& painter, const QRectF& area) const
{
    // Nothing is drawn when the widget is too narrow to leave room right of the circle.
    if (area.width() <= 0)
        return;
    constexpr qreal tail = 4.0;
    const qreal spacing = area.width() / DotCount;
    // The head runs from 0 up to DotCount + tail (here 18), past the last dot, so the fading tail
    // also leaves the row before the loop restarts.
    const qreal head = (DotCount + tail) * frame / FrameCount;
    painter.setPen(Qt::NoPen);
    for (int dot = 0; dot < DotCount; ++dot) {
        const qreal behind = head - dot;
        // Dots at the head get full strength and those up to tail behind fade linearly: two behind
        // gives 0.5, so alpha 0.59 and radius 3.25. Dots ahead of the head stay faint at 0.18
        // alpha.
        const qreal strength = behind >= 0 && behind <= tail ? 1.0 - behind / tail : 0.0;
        QColor colour = AccentColour;
        colour.setAlphaF(0.18 + 0.82 * strength);
        const qreal radius = 2.5 + 1.5 * strength;
        const QPointF centre(area.left() + spacing * (dot + 0.5), area.center().y());
        painter.setBrush(colour);
        painter.drawEllipse(centre, radius, radius);
    }
}

TProgressDialog::TProgressDialog(QWidget* owner)
    : CentredDialog(owner)
{
    FormCreate();
}

void TProgressDialog::FormCreate()
{
    setObjectName(QStringLiteral("ProgressDialog"));
    setWindowTitle(N_("Progresso operazione"));
    // A tool window without border icons: the waiting operation, not the user, closes it.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    buildComponents();
    setWindowHeight(HeightWithoutMessage);
    translateComponent(this);
}

void TProgressDialog::buildComponents()
{
    Panel2 = panel(this, "Panel2");
    GroupBox = named(new QGroupBox(N_("Progresso"), Panel2), "GroupBox");
    Panel3 = panel(GroupBox, "Panel3");
    Image1 = named(new QLabel(Panel3), "Image1");
    Image1->setFixedSize(32, 32);
    Image1->setPixmap(QIcon(QStringLiteral(":/icons/progress.svg")).pixmap(32, 32));
    Panel1 = panel(Panel3, "Panel1");
    ProgressBar = bar(Panel1, "ProgressBar");
    GlobalBar = bar(Panel1, "GlobalBar");
    AnimateGroupBox = named(new QGroupBox(N_("Messaggio"), this), "AnimateGroupBox");
    // Hidden until showProgressMessage, so the window starts with the bars alone.
    AnimateGroupBox->hide();
    Animate = named(new TProgressAnimation(AnimateGroupBox), "Animate");

    auto* barsLayout = new QVBoxLayout(Panel1);
    barsLayout->setContentsMargins(0, 0, 0, 0);
    barsLayout->setSpacing(4);
    barsLayout->addStretch();
    barsLayout->addWidget(ProgressBar);
    barsLayout->addWidget(GlobalBar);
    barsLayout->addStretch();

    auto* imageAndBars = new QHBoxLayout(Panel3);
    imageAndBars->setContentsMargins(BorderWidth, BorderWidth, BorderWidth, BorderWidth);
    imageAndBars->setSpacing(10);
    imageAndBars->addWidget(Image1, 0, Qt::AlignVCenter);
    imageAndBars->addWidget(Panel1, 1);

    auto* groupLayout = new QVBoxLayout(GroupBox);
    groupLayout->setContentsMargins(4, 2, 4, 2);
    groupLayout->addWidget(Panel3);

    auto* panel2Layout = new QVBoxLayout(Panel2);
    panel2Layout->setContentsMargins(BorderWidth, BorderWidth, BorderWidth, 0);
    panel2Layout->addWidget(GroupBox);

    auto* animateLayout = new QVBoxLayout(AnimateGroupBox);
    animateLayout->setContentsMargins(4, 2, 4, 4);
    animateLayout->addWidget(Animate);

    auto* formLayout = new QVBoxLayout(this);
    formLayout->setContentsMargins(0, 0, 0, BorderWidth);
    formLayout->setSpacing(0);
    formLayout->addWidget(Panel2, 1);
    auto* messageArea = new QVBoxLayout;
    messageArea->setContentsMargins(BorderWidth, BorderWidth, BorderWidth, 0);
    messageArea->addWidget(AnimateGroupBox);
    formLayout->addLayout(messageArea, 1);

    QPalette grey = GlobalBar->palette();
    grey.setColor(QPalette::Highlight, GlobalBarColour);
    GlobalBar->setPalette(grey);
}

void TProgressDialog::setMax(int maximum, int globalMaximum)
{
    ProgressBar->setMaximum(maximum);
    GlobalBar->setMaximum(globalMaximum);
    // setMax(10, 10) shows only the operation bar; setMax(10, 50) shows both; setMax(0, 0) hides
    // the whole bar panel and leaves just the message area.
    GlobalBar->setVisible(maximum != globalMaximum);
    const bool anyBar = maximum != 0 || globalMaximum != 0;
    GroupBox->setVisible(anyBar);
    // Panel2 only frames the bars; without them the message area takes the whole window.
    Panel2->setVisible(anyBar);
}

void TProgressDialog::setPosition(int position, int globalPosition)
{
    ProgressBar->setValue(position);
    GlobalBar->setValue(globalPosition);
}

void TProgressDialog::stepIt()
{
    stepBar(ProgressBar);
    stepBar(GlobalBar);
    QCoreApplication::processEvents();
}

void TProgressDialog::showProgressMessage(const QString& text)
{
    // The animation restarts at frame 0 each time a message is shown, even if one is already
    // showing.
    Animate->play();
    AnimateGroupBox->setTitle(text);
    setWindowHeight(HeightWithMessage);
    AnimateGroupBox->show();
    QCoreApplication::processEvents();
}

void TProgressDialog::hideProgressMessage()
{
    Animate->stop();
    AnimateGroupBox->hide();
    setWindowHeight(HeightWithoutMessage);
    QCoreApplication::processEvents();
}

void TProgressDialog::setWindowHeight(int height)
{
    // A fixed size keeps the user from resizing the window, and its height changes only through
    // this method.
    setFixedSize(WindowWidth, height);
}

void TProgressDialog::keyPressEvent(QKeyEvent* event)
{
    // Escape would hide the window in the middle of the wait it reports on.
    if (event->key() != Qt::Key_Escape)
        QDialog::keyPressEvent(event);
}

