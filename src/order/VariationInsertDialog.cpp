/*
 * Builds and runs the quick variant-entry window: a one-column in-memory table shown in a grid,
 * with a delete-row button, OK and cancel. The constructor sets up the table's field and its
 * new-record handler, lays out the widgets, then translates the captions and defines the grid
 * column. Each show the program causes appends one fresh row and, on the next event-loop turn,
 * focuses the grid. OK and Enter end with 1 and cancelling ends with 2; showVariantInsertDialog
 * reads the non-empty codes only after 1.
 */
#include "VariationInsertDialog.h"

#include "ComponentName.h"
#include "DBGrid.h"
#include "ListDialogParts.h"
#include "Translation.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace {

const QString variantIdField = QStringLiteral("VariantId");

} // namespace

TVariantInsertDlg::TVariantInsertDlg(QWidget* owner)
    : CentredDialog(owner)
{
    setObjectName(QStringLiteral("VariantInsertDlg"));
    setWindowTitle(N_("Inserire Varianti"));
    setWindowFlags(dialogWindowFlags);
    // The table's only field, with a size of 20, is the one column the grid shows.
    VariantkbmMemTable.addTextField(variantIdField, 20);
    // The handler runs for every record the table creates, including the one FormShow appends.
    VariantkbmMemTable.onNewRecord = [this](MemTable&) { VariantkbmMemTableNewRecord(); };
    buildComponents();
    // FormCreate comes after buildComponents because it translates the built components and needs
    // DBGrid1 for setColumns.
    FormCreate();
}

void TVariantInsertDlg::buildComponents()
{
    GroupBox1 = named(new QGroupBox(N_("Inserire Varianti"), this), "GroupBox1");
    GroupBox1->setFixedWidth(201);
    DBGrid1 = named(new DBGrid(GroupBox1), "DBGrid1");
    DBGrid1->setDataSet(&VariantkbmMemTable);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    // Typed characters reach DBGrid1KeyPress, so Enter in the grid can close the window.
    DBGrid1->onKeyPress = [this](QChar character) { DBGrid1KeyPress(character); };
    auto* groupLayout = new QVBoxLayout(GroupBox1);
    groupLayout->addWidget(DBGrid1);

    CancelRowBitBtn = newDialogButton(this, N_("Cancella &Riga"), "CancelRowBitBtn", QStringLiteral("deleterow.svg"));
    OKBitBtn = newDialogButton(this, N_("O&K"), "OKBitBtn", QStringLiteral("ok.svg"));
    OKBitBtn->setDefault(true);
    BitBtn2 = newDialogButton(this, N_("&Annulla"), "BitBtn2", QStringLiteral("cancel.svg"));
    // Some room around the captions, which the narrow column would otherwise touch.
    for (QPushButton* button : {CancelRowBitBtn, OKBitBtn, BitBtn2})
        button->setMinimumWidth(button->sizeHint().width() + 12);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(CancelRowBitBtn);
    buttons->addStretch();
    buttons->addWidget(OKBitBtn);
    buttons->addWidget(BitBtn2);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->addWidget(GroupBox1);
    layout->addLayout(buttons);
    resize(317, 301);

    connect(CancelRowBitBtn, &QPushButton::clicked, this, &TVariantInsertDlg::CancelRowBitBtnClick);
    // 1 is the result showVariantInsertDialog checks before it reads the codes.
    connect(OKBitBtn, &QPushButton::clicked, this, [this] { done(1); });
    // This goes through the override, so "&Annulla" gives 2.
    connect(BitBtn2, &QPushButton::clicked, this, &TVariantInsertDlg::reject);
}

void TVariantInsertDlg::FormCreate()
{
    translateComponent(this);
    DBGrid1->setColumns({{variantIdField, _("Codice Variante")}});
}

void TVariantInsertDlg::showEvent(QShowEvent* event)
{
    CentredDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored; only a show the program causes appends a row again.
    if (event->spontaneous())
        return;
    FormShow();
    // This is deferred to the next event-loop turn so that focus is set once the window is
    // actually up; the isVisible check skips it when the window closed in the meantime.
    QTimer::singleShot(0, this, [this] {
        if (isVisible())
            FormActivate();
    });
}

void TVariantInsertDlg::FormShow()
{
    VariantkbmMemTable.close();
    VariantkbmMemTable.open();
    // The appended row is posted empty by the new-record handler, so the grid has a row to type
    // into.
    VariantkbmMemTable.append();
}

void TVariantInsertDlg::FormActivate()
{
    DBGrid1->setFocus();
}

// Stored at once, so that the grid's cancelling of untouched rows never takes a row away.
void TVariantInsertDlg::VariantkbmMemTableNewRecord()
{
    // The empty code is what an untouched row keeps, and enteredVariantIds skips it.
    VariantkbmMemTable.fieldByName(variantIdField).setAsString(QString());
    VariantkbmMemTable.post();
}

void TVariantInsertDlg::DBGrid1KeyPress(QChar character)
{
    // Enter arrives as a carriage return and ends the window with 1, as OK does.
    if (character == u'\r')
        done(1);
}

void TVariantInsertDlg::CancelRowBitBtnClick()
{
    // A row being edited is posted first, so the delete acts on a stored row.
    if (VariantkbmMemTable.isEditing())
        VariantkbmMemTable.post();
    // With no rows nothing is deleted, so the button does nothing on an empty table.
    if (VariantkbmMemTable.recordCount() > 0)
        VariantkbmMemTable.deleteRecord();
}

QStringList TVariantInsertDlg::enteredVariantIds()
{
    QStringList result;
    for (VariantkbmMemTable.first(); !VariantkbmMemTable.eof(); VariantkbmMemTable.next()) {
        const QString code = VariantkbmMemTable.fieldByName(variantIdField).asString();
        // For example, rows "A", "" and "A" give the list "A", "A".
        if (!code.isEmpty())
            result.append(code);
    }
    return result;
}

void TVariantInsertDlg::reject()
{
    done(2);
}

int showVariantInsertDialog(QWidget* owner, QStringList& variantIds)
{
    // The unique_ptr destroys the window on return, after enteredVariantIds has copied the codes.
    const auto dialog = std::make_unique<TVariantInsertDlg>(owner);
    const int result = runModal(*dialog);
    // Any result other than 1 leaves the caller's list untouched.
    if (result == 1)
        variantIds = dialog->enteredVariantIds();
    return result;
}
