#include "DBGrid.h"

#include <QLineEdit>

DBGrid::DBGrid(QWidget* parent)
    : QTableView(parent)
    , model_(nullptr)
    , link_(nullptr)
    , editor_(new QLineEdit(viewport()))
{
}

DBGrid::~DBGrid() = default;

void DBGrid::keyPressEvent(QKeyEvent* event) { QTableView::keyPressEvent(event); }
void DBGrid::focusOutEvent(QFocusEvent* event) { QTableView::focusOutEvent(event); }
void DBGrid::mouseDoubleClickEvent(QMouseEvent* event) { QTableView::mouseDoubleClickEvent(event); }
bool DBGrid::eventFilter(QObject* watched, QEvent* event) { return QTableView::eventFilter(watched, event); }
void DBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) { QTableView::currentChanged(current, previous); }
void DBGrid::updateGeometries() { QTableView::updateGeometries(); }
void DBGrid::scrollContentsBy(int dx, int dy) { QTableView::scrollContentsBy(dx, dy); }
