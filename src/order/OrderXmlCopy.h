#pragma once
// The XML copy of an order: when an order window opened editable on an existing order closes, the
// order is written to <copies folder>/<yyyymmdd>_ordine_<order id>.xml, one file per order and day (a
// later copy of the same day replaces it). Nothing in the program reads the copies back.
//
// The copy is ISO-8859-1 as it declares: every attribute value is entity-encoded, every line break is
// CR LF, and a character that Latin-1 has not is written as a character reference (one that XML cannot
// hold at all, such as a control character, as that of U+FFFD), so that the copy is well-formed
// whatever the order holds. Numbers have the decimal separator in force.

#include <QByteArray>
#include <QString>

class Connection;
class Log;
class MainServices;

// Reads the order's header and hands it, with the joined comment, to services.exportOrder for the
// copies folder of the settings. An id without a header row (a new order's empty id) writes nothing.
// Database errors are thrown. Always 0.
int exportSingleOrder(MainServices& services, const QString& orderId);

// Writes the copy of the user's order with the lines stored for it, unless the company has taken the
// order over (it is in t_order_export) or it has no lines; creates the folder (one level) when missing.
// A failure to create the folder or to write the file is shown in an error box and logged, and leaves
// an earlier copy as it was. Returns 0 when the copy was written or is not due, 1 after a failure.
// Database errors are thrown. The log lines go to log unless it is null.
int exportOrder(Connection& connection, Log* log, const QString& orderId, const QString& userId,
                const QString& customerId, const QString& agentId, const QString& destinationId,
                const QString& softwareVersion, const QString& comment, const QString& folder);

// The comment and the payment comment as one text: with ":" between them unless both are long (150
// and 100 characters or more), the comment alone when there is no payment comment.
QString joinedComment(const QString& comment, const QString& paymentComment);

// A value as the copy's attribute holds it (see above).
QByteArray attributeValue(const QString& value);
