// The main window's part of the news step, the synchronisation step and the maintenance at start,
// which src/sync carries out.

#include "Main.h"

#include "Maintenance.h"
#include "NewsUpdate.h"
#include "Synchronisation.h"

int TMainForm::updateArticleFile()
{
    return NewsUpdate(*this, *this).updateArticleFile([this] {
        lastUpdate = QDateTime(QDate::currentDate(), QTime(0, 0));
        showLastUpdate();
        writeRegistry();
    });
}

int TMainForm::syncDatabase()
{
    const int result = ::syncDatabase(*this, this, [this] { closeQueries(); });
    // The window closes without the exit question: the user already chose to end the program.
    if (result == -1)
        abortStartup = true;
    return result;
}

void TMainForm::closeQueries()
{
    LoadProductQuery.close();
    LoadAlternativeCodesADOQuery.close();
    SequenceQuery.close();
}

DatabaseMaintenance TMainForm::maintenance()
{
    return DatabaseMaintenance(*this, effectiveDataSource, this);
}
