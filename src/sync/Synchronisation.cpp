// The synchronisation step: the user's confirmed orders marked as sent, then the mobile client's
// synchronisation program started and the application ended, so that our connection does not stand
// in the way of the exchange.

#include "Synchronisation.h"

#include "DataSet.h"
#include "Download.h"
#include "MainServices.h"
#include "MessageBox.h"
#include "MobileClient.h"
#include "Rollback.h"
#include "Shellexecuter.h"
#include "Translation.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

constexpr int ConfirmResult = 1;
constexpr int OrderTypeConfirmed = 2;
constexpr int OrderStatusNew = 1;
constexpr int OrderStatusSent = 3;

// The client's synchronisation program; empty when the client is not registered, so that nothing
// outside the client is ever started in its place.
QString synchronisationProgram(const QString& clientFolder)
{
    return clientFolder.isEmpty() ? QString() : clientFolder + QStringLiteral("/bin/msync");
}

bool isProgram(const QString& path)
{
    const QFileInfo info(path);
    return !path.isEmpty() && info.isFile() && info.isExecutable();
}

// The ids of the user's confirmed orders that are not marked as sent yet: those the step marks.
QStringList ordersToMark(Query& query, const QString& userId)
{
    query.setSql(QStringLiteral("select a_order_id from t_order where a_user_id = :UID and a_order_status = :OOS and "
                                "a_order_type = :OT"));
    query.setParam(QStringLiteral("UID"), userId);
    query.setParam(QStringLiteral("OOS"), OrderStatusNew);
    query.setParam(QStringLiteral("OT"), OrderTypeConfirmed);
    query.open();
    QStringList orderIds;
    for (; !query.eof(); query.next())
        orderIds.append(query.asString(QStringLiteral("a_order_id")));
    query.close();
    return orderIds;
}

// Gives the orders the step marked as sent their status back, when nothing could be sent after all;
// an order whose status changed meanwhile keeps it. False when the orders stay marked.
bool unmarkOrders(Query& query, Connection& connection, const QString& userId, const QStringList& orderIds)
{
    if (orderIds.isEmpty())
        return true;
    try {
        connection.beginTransaction();
        query.setSql(QStringLiteral("update t_order set a_order_status = :OOS where a_user_id = :UID and a_order_id = "
                                    ":OID and a_order_status = :NOS"));
        query.setParam(QStringLiteral("UID"), userId);
        query.setParam(QStringLiteral("OOS"), OrderStatusNew);
        query.setParam(QStringLiteral("NOS"), OrderStatusSent);
        for (const QString& orderId : orderIds) {
            query.setParam(QStringLiteral("OID"), orderId);
            query.execSql();
        }
        connection.commit();
        return true;
    } catch (const std::exception&) {
        rollbackAfterFailure(connection);
        return false;
    }
}

} // namespace

int syncDatabase(MainServices& mainForm, QWidget* owner, const std::function<void()>& closeQueries)
{
    Connection& QuorlaAgentConnection = mainForm.connection();
    Query TmpADOQuery(&QuorlaAgentConnection);
    const QString question = _("Devi sincronizzare il database con Quorla.\nVerifica di essere collegato ad internet, "
                               "\npoi clicca OK e SYNC nel dialogo seguente.");
    if (showSyncConfirmation(question, owner) != ConfirmResult)
        return 1;
    QStringList markedOrders;
    if (QuorlaAgentConnection.isConnected()) {
        TmpADOQuery.close();
        // Inside a transaction still open the marking joins it; both are committed before the
        // synchronisation program starts.
        const bool ownTransaction = !QuorlaAgentConnection.inTransaction();
        try {
            if (ownTransaction)
                QuorlaAgentConnection.beginTransaction();
            const QStringList orderIds = ordersToMark(TmpADOQuery, mainForm.getUserId());
            TmpADOQuery.setSql(QStringLiteral("update t_order set a_order_status = :NOS where a_user_id = :UID and "
                                              "a_order_status = :OOS and a_order_type = :OT"));
            TmpADOQuery.setParam(QStringLiteral("UID"), mainForm.getUserId());
            TmpADOQuery.setParam(QStringLiteral("NOS"), OrderStatusSent);
            TmpADOQuery.setParam(QStringLiteral("OOS"), OrderStatusNew);
            TmpADOQuery.setParam(QStringLiteral("OT"), OrderTypeConfirmed);
            TmpADOQuery.execSql();
            if (ownTransaction)
                QuorlaAgentConnection.commit();
            markedOrders = orderIds;
        } catch (const std::exception&) {
            messageBox(_("Non e' possibile settare il flag ordine inviato."), _("Operazione database"), MsgIcon::Error,
                       {MsgOk});
            if (ownTransaction)
                rollbackAfterFailure(QuorlaAgentConnection);
        }
        TmpADOQuery.close();
    } else {
        messageBox(_("Il database non e' in linea.\nPer questo motivo non e' ancora possibile inviare ordini.\n"
                     "Esegui comunque una sincronizzazione e riprova al prossimo avvio del programma."),
                   _("Invio ordini"), MsgIcon::Warning, {MsgOk});
    }
    if (mainForm.getSettings().databaseType == u"0")
        return 0;
    if (QuorlaAgentConnection.inTransaction())
        QuorlaAgentConnection.commit();
    closeQueries();
    const QString folder = getOracleLiteHome();
    const QString program = synchronisationProgram(folder);
    if (!isProgram(program) || shellOpen(program, folder, owner) != 0) {
        // Nothing left the machine: the orders stay editable and are sent by the next synchronisation.
        if (!unmarkOrders(TmpADOQuery, QuorlaAgentConnection, mainForm.getUserId(), markedOrders))
            mainForm.log(LogError, QStringLiteral("Main::syncDatabase()"),
                         QStringLiteral("orders marked as sent though not sent: ") + markedOrders.join(u' '));
        TmpADOQuery.close();
        messageBox(_("Non e' possibile lanciare il processo di sincronizzazione con il database."),
                   _("Aggiornamento database"), MsgIcon::Error, {MsgOk});
        return 1;
    }
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    return -1;
}
