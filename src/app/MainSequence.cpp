// The user's sequence counters in T_SEQUENCES: one transaction per number handed out. A number is
// handed out only once it is stored: any failure, also a write that reached no row, gives 0.

#include "Main.h"

#include "DataSet.h"
#include "MessageBox.h"
#include "PlatformError.h"
#include "Translation.h"

namespace {

// A counter write that reached no row (a trigger skipped it, the row vanished) stored nothing.
void requireStored(int rowsChanged)
{
    if (rowsChanged == 0)
        throw DatabaseError(_("Il contatore non e' stato aggiornato."));
}

} // namespace

int TMainForm::getSequence(const QString& tableName, const QString& userId)
{
    int result = 0;
    Query& query = SequenceQuery;
    try {
        QuorlaAgentConnection.beginTransaction();
        query.close();
        // The row key lets the update touch exactly the row that was read, even if the counter
        // exists twice.
        query.setSql(QStringLiteral("select rowid as a_row_key, s.* from T_SEQUENCES s "
                                    "where A_TABLENAME = :TABLENAME and a_user_id = :USERID"));
        if (settings.databaseType == u"0")
            query.addSql(QStringLiteral(" for update "));
        query.setParam(QStringLiteral("TABLENAME"), tableName);
        query.setParam(QStringLiteral("USERID"), userId);
        query.open();
        if (!query.isEmpty()) {
            result = query.asInteger(QStringLiteral("A_SEQUENCE")) + 1;
            const QVariant rowKey = query.value(QStringLiteral("a_row_key"));
            query.close();
            query.setSql(QStringLiteral("update T_SEQUENCES set a_sequence = :SEQUENCE where rowid = :ROWKEY"));
            query.setParam(QStringLiteral("SEQUENCE"), result);
            query.setParam(QStringLiteral("ROWKEY"), rowKey);
            requireStored(query.execSql());
        } else {
            result = 1;
            query.close();
            query.setSql(QStringLiteral("insert into T_SEQUENCES (A_TABLENAME, A_USER_ID, A_SEQUENCE, A_CACHE_SIZE) "
                                        "values (:TABLENAME, :USERID, 1, 1)"));
            requireStored(query.execSql());
        }
        QuorlaAgentConnection.commit();
    } catch (const std::exception& error) {
        result = 0;
        const QString message = errorText(error);
        try {
            QuorlaAgentConnection.rollback();
        } catch (const DatabaseError&) {
            // Nothing was stored: the failure came before or with the transaction itself.
        }
        showError(_("Errore durante la creazione di un nuovo ordine.\nPrego avvisare Quorla."));
        messageDlg(message, MsgIcon::Information, {MsgOk});
        log(LogInfo, QStringLiteral("TMainForm::getSequence"), QStringLiteral("Exception: ") + message);
    }
    return result;
}
