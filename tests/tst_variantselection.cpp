// The variant choice, opened through its opener and driven by real keys and clicks: the variants of
// the item in their order with their stock figures, marking with space bar, double click and the two
// select buttons, OK with and without marks, Enter and Escape, the product sheet and the prices, and an
// item without variants.

#include "DBGrid.h"
#include "DesktopRecorder.h"
#include "FakeMainServices.h"
#include "FormatSettings.h"
#include "ListDialogParts.h"
#include "TestSupport.h"
#include "VariantSelection.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// Builds one variant with fixed outstanding quantities of 2 for sale and 1.5 for purchase, so the
// available quantity is the inventory minus 0.5 (12 gives 11.5). The catalog position is "P" plus
// the variant id, e.g. "P01".
Article variant(const QString& itemId, const QString& variantId, const QString& description2, double inventory,
                const QDateTime& receipt)
{
    Article article;
    article.setItemId(itemId);
    article.setVariantId(variantId);
    article.setDescription(QStringLiteral("Maglia girocollo"));
    article.setDescription2(description2);
    article.setCatalogPosition(QStringLiteral("P") + variantId);
    article.setInventory(inventory);
    article.setOutstandingQtySale(2);
    article.setOutstandingQtyPurchase(1.5);
    article.setAvailableQuantity(inventory + 1.5 - 2);
    article.setExpectedReceiptDate(receipt);
    return article;
}

// One step of the agent in the window: a key, or a click on a button, or a double click on a row.
void act(QWidget* window, const QString& step)
{
    // The grid is only needed for double clicks. Keys go to whichever widget has focus, so the
    // grid must hold the focus while the steps run.
    auto* grid = component<DBGrid>(window, "VariantDBGrid");
    if (step == u"down")
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    else if (step == u"up")
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    else if (step == u"space")
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    else if (step == u"enter")
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    else if (step == u"escape")
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    else if (step.startsWith(u"dblclick ")) {
        // "dblclick N" names row N, and sliced(9) drops the prefix, so "dblclick 2" gives row 2.
        // The centre of that row's visible column 1 cell is clicked.
        const QRect cell = grid->visualRect(grid->model()->index(step.sliced(9).toInt(), 1));
        // A plain click first makes the row current, and then the double click toggles its mark.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    } else {
        // Any other step is taken as the object name of a push button in the window, e.g.
        // "OKBitBtn" or "BitBtn2".
        component<QPushButton>(window, step.toLatin1().constData())->click();
    }
}

} // namespace

class TestVariantSelection : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // The expected cell texts below, with a decimal point and a dotted date, assume the
        // formats set here before any window is built.
        setFixedFormats();
        fixture = std::make_unique<TestFixture>();
        // Every test gets a fresh database file and fresh services, so marks and settings never
        // carry over from one test to the next.
        services = std::make_unique<FakeMainServices>(fixture->createDatabase(QStringLiteral("variants.db")),
                                                      QStringLiteral("A1"), QStringLiteral("MARIO"));
        const QString item = QStringLiteral("M100");
        const QDateTime receipt(QDate(2025, 3, 14), QTime(0, 0));
        // Three variants of "M100" are added, with a real receipt date, a zero date and a null
        // date. "S200" gets no variant id and serves the no-window cases.
        services->addArticle(variant(item, QStringLiteral("01"), QStringLiteral("Rosso"), 12, receipt));
        services->addArticle(variant(item, QStringLiteral("02"), QStringLiteral("Blu"), 0, zeroDateTime()));
        services->addArticle(variant(item, QStringLiteral("03"), QStringLiteral("Verde"), 4.25, QDateTime()));
        Article plain;
        plain.setItemId(QStringLiteral("S200"));
        plain.setDescription(QStringLiteral("Sciarpa"));
        services->addArticle(plain);
    }

    // services is released before fixture because the services were built on a database that the
    // fixture created.
    void cleanup()
    {
        services.reset();
        fixture.reset();
    }

    void theWindowListsTheVariantsWithTheirStock()
    {
        QStringList rows;
        QList<bool> hidden;
        QWidget* shown = nullptr;
        // whenModalShown runs this callback when the dialog appears modally. Closing the window at
        // the end ends the modal loop, so the opener returns.
        whenModalShown([&](QWidget* window) {
            shown = window;
            auto* grid = component<DBGrid>(window, "VariantDBGrid");
            for (int row = 0; row < grid->model()->rowCount(); ++row) {
                QStringList cells;
                for (int column = 0; column < grid->model()->columnCount(); ++column) {
                    if (!grid->isColumnHidden(column))
                        cells << grid->model()->index(row, column).data().toString();
                }
                rows << cells.join(u'|');
            }
            for (int column = 0; column < grid->model()->columnCount(); ++column)
                hidden << grid->isColumnHidden(column);
            QCOMPARE(window->windowTitle(), QStringLiteral("Scegli variante"));
            // Header column 10 is the last of the eleven columns, the receipt date.
            QCOMPARE(grid->model()->headerData(10, Qt::Horizontal).toString(), QStringLiteral("Data Ric."));
            window->close();
        });
        QStringList ids{QStringLiteral("untouched")};
        // The window is closed without a choice, which counts as cancelling: the result is 2 and
        // the caller's list keeps its placeholder.
        const int result = showVariantSelectionDialog(QStringLiteral("M100"), CustomerObject(), services.get(),
                                                      nullptr, ids);

        QVERIFY(shown);
        QCOMPARE(result, 2);
        QCOMPARE(ids, QStringList{QStringLiteral("untouched")});
        // Availability and the mark are kept out of sight; a zero or missing receipt date shows empty.
        QCOMPARE(hidden, (QList<bool>{false, false, false, false, true, true, false, false, false, false, false}));
        // Rows come in variant id order. Whole figures show without decimals (12, 2) and
        // fractional ones with them (4.25, 1.5).
        QCOMPARE(rows, (QStringList{
                           "M100|01|Maglia girocollo|Rosso|P01|12|2|1.5|14.03.2025",
                           "M100|02|Maglia girocollo|Blu|P02|0|2|1.5|",
                           "M100|03|Maglia girocollo|Verde|P03|4.25|2|1.5|",
                       }));
    }

    void theAgentMarksVariants_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("expectedResult");
        QTest::addColumn<QStringList>("expectedIds");
        // With nothing marked, Enter and OK both return 1 with just the current row's variant id.
        QTest::newRow("Enter without marks takes the current row")
            << QStringList{"down", "enter"} << 1 << QStringList{"02"};
        QTest::newRow("OK without marks takes the current row")
            << QStringList{"down", "down", "OKBitBtn"} << 1 << QStringList{"03"};
        // Pressing down on the last row leaves the cursor there, so the third down changes
        // nothing.
        QTest::newRow("moving past the last row still takes it")
            << QStringList{"down", "down", "down", "enter"} << 1 << QStringList{"03"};
        QTest::newRow("space marks, again unmarks")
            << QStringList{"space", "space", "down", "space", "enter"} << 1 << QStringList{"02"};
        // Row 2 is marked before row 0, yet the result is "01", "03": ids come in grid order, and
        // the current row 1 is not added once marks exist.
        QTest::newRow("marks in row order, not the current row")
            << QStringList{"down", "down", "space", "up", "up", "space", "down", "enter"} << 1
            << QStringList{"01", "03"};
        QTest::newRow("double click marks and unmarks")
            << QStringList{"dblclick 2", "dblclick 0", "dblclick 0", "OKBitBtn"} << 1 << QStringList{"03"};
        QTest::newRow("select all") << QStringList{"down", "SelectAllBitBtn", "OKBitBtn"} << 1
                                    << QStringList{"01", "02", "03"};
        // Unselect all also clears the mark made before select all, so OK falls back to the
        // current row.
        QTest::newRow("deselect all leaves OK with the current row")
            << QStringList{"space", "SelectAllBitBtn", "down", "UnselectAllBitBtn", "OKBitBtn"} << 1
            << QStringList{"02"};
        // Cancelling returns 2 and leaves the caller's list as it was, even with a mark set.
        QTest::newRow("Escape cancels") << QStringList{"space", "escape"} << 2 << QStringList{"untouched"};
        QTest::newRow("Annulla cancels") << QStringList{"space", "BitBtn2"} << 2 << QStringList{"untouched"};
    }
    void theAgentMarksVariants()
    {
        QFETCH(QStringList, steps);
        QFETCH(int, expectedResult);
        QFETCH(QStringList, expectedIds);
        bool active = false;
        whenModalShown([&](QWidget* window) {
            // The window must be active before any key is sent, since keys go to the focus widget.
            active = QTest::qWaitForWindowActive(window);
            // The window gives the grid the focus once it is on screen.
            QTRY_VERIFY(component<DBGrid>(window, "VariantDBGrid")->hasFocus());
            for (const QString& step : steps) {
                // Steps after one that closes the window (Enter, OK, Escape) are skipped. A window
                // still open after all the steps is then closed.
                if (window->isVisible())
                    act(window, step);
            }
            if (window->isVisible())
                window->close();
        });
        QStringList ids{QStringLiteral("untouched")};
        // Lower-case "m100" still finds the variants stored under "M100".
        const int result = showVariantSelectionDialog(QStringLiteral("m100"), CustomerObject(), services.get(),
                                                      nullptr, ids);
        QVERIFY(active);
        QCOMPARE(result, expectedResult);
        QCOMPARE(ids, expectedIds);
    }

    void markedRowsAreLightGreenAndTheCursorStays()
    {
        // The dialog is built directly and filled through addVariant, bypassing the opener, so the
        // test controls the rows without the database.
        TVariantSelectionDlg dialog(CustomerObject(), nullptr, services.get());
        for (const QString& id : {QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03")})
            dialog.addVariant(QStringLiteral("M100"), id, {}, {}, {}, {}, 0, 0, 0, zeroDateTime());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto* grid = component<DBGrid>(&dialog, "VariantDBGrid");
        const auto colour = [grid](int row) {
            return grid->model()->index(row, 0).data(Qt::BackgroundRole).value<QColor>();
        };
        // Unmarked rows have a white background.
        QCOMPARE(colour(0), QColor(Qt::white));

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        // Marking the current row colours it light green and leaves the other rows white.
        QCOMPARE(colour(1), lightGreenRow);
        QCOMPARE(colour(2), QColor(Qt::white));
        // The current row is drawn as selected, marked or not.
        QVERIFY(grid->selectionModel()->isRowSelected(1, QModelIndex()));

        component<QPushButton>(&dialog, "SelectAllBitBtn")->click();
        QCOMPARE(colour(0), lightGreenRow);
        QCOMPARE(colour(2), lightGreenRow);
        // Select all marks every row without moving the cursor off row 1, which stays selected.
        QCOMPARE(grid->currentIndex().row(), 1);
        QVERIFY(grid->selectionModel()->isRowSelected(1, QModelIndex()));
        dialog.close();
    }

    void theProductSheetIsTheCurrentRowsCatalogPosition()
    {
        // desktop collects the URLs the dialog asks the desktop to open, and they are checked
        // below.
        DesktopRecorder desktop;
        services->settings.articleImageDirectory = fixture->path(QStringLiteral("sheets"));
        // For catalog position "K20", the expected sheet is "sheets/K/K20.pdf" under the image
        // directory.
        const QString sheet = fixture->writeFile(QStringLiteral("sheets/K/K20.pdf"), "%PDF-1.4");
        TVariantSelectionDlg dialog(CustomerObject(), nullptr, services.get());
        dialog.addVariant(QStringLiteral("M100"), QStringLiteral("01"), {}, {}, {}, QStringLiteral("K10"), 0, 0, 0, {});
        dialog.addVariant(QStringLiteral("M100"), QStringLiteral("02"), {}, {}, {}, QStringLiteral("K20"), 0, 0, 0, {});
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // Down makes the second row current, the one with "K20"; there is no file for the first
        // row's "K10".
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);

        component<QPushButton>(&dialog, "BitBtn1")->click();

        // Exactly one URL is opened: the local path of the current row's sheet.
        QCOMPARE(desktop.urls.size(), 1);
        QCOMPARE(desktop.urls.first().toLocalFile(), sheet);
        dialog.close();
    }

    void thePricesAreTheCurrentRowsArticle_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("F8") << "F8";
        // The prices can be reached three ways: the F8 key, the "BitBtn3" button and the pop-up
        // menu's "PriceAction".
        QTest::newRow("button") << "BitBtn3";
        QTest::newRow("pop-up menu") << "PriceAction";
    }
    void thePricesAreTheCurrentRowsArticle()
    {
        QFETCH(QString, command);
        TVariantSelectionDlg dialog(CustomerObject(), nullptr, services.get());
        dialog.addVariant(QStringLiteral("M100"), QStringLiteral("01"), {}, {}, {}, {}, 0, 0, 0, {});
        dialog.addVariant(QStringLiteral("M100"), QStringLiteral("02"), {}, {}, {}, {}, 0, 0, 0, {});
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        // Row 1 is both current and marked. The price window gets its item and variant, and the
        // mark must still be there afterwards.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);

        QStringList shownFor;
        // The window is shown even for an article without prices, and picking nothing there is fine.
        QVERIFY(modalShownDuring(
            [&] {
                if (command == u"F8")
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F8);
                else if (command == u"BitBtn3")
                    component<QPushButton>(&dialog, "BitBtn3")->click();
                else
                    component<QAction>(&dialog, "PriceAction")->trigger();
            },
            [&](QWidget* window) {
                shownFor << window->windowTitle() << component<QLineEdit>(window, "ArticleIdEdit")->text()
                         << component<QLineEdit>(window, "VariantIdEdit")->text();
            }));

        // The price window's title keeps its trailing blank, and its fields hold the current row's
        // item and variant.
        QCOMPARE(shownFor, (QStringList{"Prezzi ", "M100", "02"}));
        QCOMPARE(dialog.selectedVariantIds(), QStringList{QStringLiteral("02")});
        dialog.close();
    }

    void anItemWithoutVariantsShowsNoWindow_data()
    {
        QTest::addColumn<QString>("itemId");
        // Three cases: an article with no variant id, an item not in the database, and an empty
        // id. Each returns 0 without a window and leaves ids unchanged.
        QTest::newRow("item without variants") << "S200";
        QTest::newRow("unknown item") << "X999";
        QTest::newRow("empty item id") << "";
    }
    void anItemWithoutVariantsShowsNoWindow()
    {
        QFETCH(QString, itemId);
        QStringList ids{QStringLiteral("untouched")};
        // Starting at -1 proves that the 0 compared below came from the call itself.
        int result = -1;
        QVERIFY(!modalShownDuring([&] {
            result = showVariantSelectionDialog(itemId, CustomerObject(), services.get(), nullptr, ids);
        }));
        QCOMPARE(result, 0);
        QCOMPARE(ids, QStringList{QStringLiteral("untouched")});
    }

private:
    // Created in init and released in cleanup, so each test has its own temporary files and
    // database.
    std::unique_ptr<TestFixture> fixture;
    std::unique_ptr<FakeMainServices> services;
};

// QTEST_MAIN creates the application object the dialogs need and runs every private slot with init
// before it and cleanup after it.
QTEST_MAIN(TestVariantSelection)
#include "tst_variantselection.moc"
