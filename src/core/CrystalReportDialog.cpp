/*
 * Shows a print dialog for a report file and a data set, and prints one order through it.
 * printOrder opens the order detail query and passes it to showReport, which builds the dialog and
 * runs it modally. The print button gives the report path and the data set to rCrpe and shows it.
 * The data set is borrowed: the dialog never opens or closes it. On close, rCrpe's data set is set
 * to null before the caller closes the query.
 */
#include "CrystalReportDialog.h"

#include "ComponentName.h"
#include "DataSet.h"
#include "ListDialogParts.h"
#include "MainServices.h"
#include "MessageBox.h"
#include "PlatformError.h"
#include "Translation.h"
#include "WindowPlacement.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// One order with its lines; an order without lines gives one row with empty line columns. Every column
// carries its own alias, so that each driver names it alike.
const QString orderDetailSql = QStringLiteral(
    "select o.a_customer_id as a_customer_id, o.a_creation_date as a_creation_date, o.a_name as a_name, "
    "o.a_address as a_address, o.a_postal_code as a_postal_code, o.a_city as a_city, o.a_country as a_country, "
    "cast(coalesce(o.a_total, 0) as float) as a_ordertotal, "
    "cast(coalesce(o.A_SUBTOTAL, 0) as float) as a_ordersubtotal, "
    "cast(coalesce(o.A_INVOICE_DISCOUNT_PERC, 0) as float) as A_INVOICE_DISCOUNT_PERC, "
    "cast(coalesce(o.A_INVOICE_DISCOUNT_TOTAL, 0) as float) as A_INVOICE_DISCOUNT_TOTAL, "
    "o.a_comment as a_comment, c.a_payment_term_id as a_payment_term_id, "
    "c.a_payment_method_id as a_payment_method_id, i.a_lineitem_id as a_lineitem_id, "
    "o.a_agent_id as a_agent_id, o.a_order_id as a_order_id, i.a_item_id as a_item_id, "
    "i.a_variant_id as a_variant_id, i.a_item_description as a_item_description, "
    "i.a_variant_description as a_variant_description, cast(i.a_quantity as float) as a_quantity, "
    "i.a_unit_of_measure_code as a_unit_of_measure_code, "
    "cast(i.a_sales_qty_per_confection as float) as a_sales_qty_per_confection, "
    "i.a_availability as a_availability, cast(i.a_available_quantity as float) as a_available_quantity, "
    "cast(i.a_price as float) as a_price, cast(i.a_total as float) as a_total, "
    "cast(i.a_suggested_retail_price as float) as a_suggested_retail_price, "
    "cast(i.a_discount as float) as a_discount, cast(i.a_discount2 as float) as a_discount2, "
    "i.a_barcode as a_barcode "
    "from t_order o "
    "left outer join t_lineitem i on o.a_order_id=i.a_order_id "
    "left outer join t_customer c on o.a_customer_id=c.a_customer_id "
    "where o.a_order_id = :orderid "
    "order by i.a_item_id, i.a_variant_id");

// The file name is joined to the report folder that mainForm supplies.
const QString orderDetailReport = QStringLiteral("order_detail.rpt");

} // namespace

// Here owner comes before the data set, unlike the order in showReport. The report name is shown
// read-only and disabled, so the user sees which file prints but cannot change it.
TCrystalReportDialog::TCrystalReportDialog(const QString& reportDirectory, QWidget* owner, TabularData* dataSet,
                                           const QString& reportFileName)
    : QDialog(owner)
    , reportDirectory(reportDirectory)
    , reportFileName(reportFileName)
    , dataSet(dataSet)
{
    setObjectName(QStringLiteral("CrystalReportDialog"));
    setWindowTitle(N_("Stampa reportistica"));
    setWindowFlags(dialogWindowFlags);
    buildComponents();
    FormCreate();
    ReportEdit->setText(reportFileName);
}

void TCrystalReportDialog::buildComponents()
{
    GroupBox1 = named(new QGroupBox(N_("Stampa reportistica"), this), "GroupBox1");
    ReportEdit = named(new QLineEdit(GroupBox1), "ReportEdit");
    ReportEdit->setReadOnly(true);
    ReportEdit->setEnabled(false);
    auto* groupLayout = new QVBoxLayout(GroupBox1);
    groupLayout->addWidget(ReportEdit);

    SaveAndCloseBitBtn =
        named(new QPushButton(QIcon(QStringLiteral(":/icons/print.svg")), N_("&Stampa"), this), "SaveAndCloseBitBtn");
    SaveAndCloseBitBtn->setDefault(true);
    CancelBitBtn =
        named(new QPushButton(QIcon(QStringLiteral(":/icons/cancel.svg")), N_("&Annulla"), this), "CancelBitBtn");
    CancelBitBtn->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(SaveAndCloseBitBtn);
    buttons->addWidget(CancelBitBtn);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addLayout(buttons);
    // Fixed at the layout's natural size, but never smaller than 316 by 118.
    setFixedSize(sizeHint().expandedTo(QSize(316, 118)));

    connect(SaveAndCloseBitBtn, &QPushButton::clicked, this, &TCrystalReportDialog::SaveAndCloseBitBtnClick);
    connect(CancelBitBtn, &QPushButton::clicked, this, [this] { done(2); });
}

void TCrystalReportDialog::FormCreate()
{
    translateComponent(this);
}

void TCrystalReportDialog::SaveAndCloseBitBtnClick()
{
    printReport();
}

bool TCrystalReportDialog::hasData() const
{
    // A missing data set, a closed one and one with no rows all count as nothing to print.
    return dataSet && dataSet->isActive() && dataSet->recordCount() > 0;
}

void TCrystalReportDialog::printReport()
{
    // The check runs on each press of the print button. After the warning the dialog stays open.
    if (!hasData()) {
        messageBox(_("Non ci sono dati da stampare."), _("Stampa reportistica"), MsgIcon::Warning, {MsgOk});
        return;
    }
    // Any exception from naming the report, attaching the data or showing it becomes an error box,
    // and the dialog stays open.
    try {
        // The folder is always joined with a separator, also when it ends with one.
        rCrpe.setReportName(reportDirectory + u'/' + reportFileName);
        rCrpe.setDataSet(dataSet);
        rCrpe.show(this);
    } catch (const std::exception& error) {
        messageBox(errorText(error), _("Errore in fase di stampa."), MsgIcon::Error, {MsgOk});
    }
}

void TCrystalReportDialog::FormClose()
{
    // Gives rCrpe a null data set in place of the borrowed one, which the caller closes once the
    // dialog has returned.
    rCrpe.setDataSet(nullptr);
}

void TCrystalReportDialog::reject()
{
    done(2);
}

// Cancel, Escape and the title-bar button all end here, so FormClose runs on each of these closes.
void TCrystalReportDialog::done(int result)
{
    FormClose();
    QDialog::done(result);
}

int showReport(const QString& reportDirectory, const QString& reportFileName, TabularData* dataSet, QWidget* owner)
{
    TCrystalReportDialog dialog(reportDirectory, owner, dataSet, reportFileName);
    return runModal(dialog);
}

int printOrder(const QString& orderId, Connection& connection, QWidget* owner, MainServices* mainForm)
{
    // The query uses the given connection and lives only for this call; showReport receives its
    // address.
    Query query(&connection);
    query.setSql(orderDetailSql);
    query.setParam(QStringLiteral("orderid"), orderId);
    try {
        query.open();
    } catch (const DatabaseError& error) {
        // Callers are button and menu handlers: an error let through would end the program.
        messageBox(error.message(), _("Errore in fase di stampa."), MsgIcon::Error, {MsgOk});
        // Every path returns 0, so the result does not tell a failed query apart from a shown
        // report.
        return 0;
    }
    // An order id with no order gives an empty result, which the dialog answers with its no-data
    // warning when print is pressed. mainForm must not be null here.
    showReport(mainForm->getReportDirectory(), orderDetailReport, &query, owner);
    // Closed only after the modal dialog has returned and set rCrpe's data set to null.
    query.close();
    return 0;
}
