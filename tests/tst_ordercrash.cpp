// Crashes during order entry lose nothing: a child process (this program started with "--child") drives
// the order window through seeded runs of entry on the real main window's services, and tells on stdout
// what the window reported stored. The parent kills it with SIGKILL at random moments, again and again
// on the same fixture, and after each kill checks the database, the settings file and the XML copies
// against what the child had reported. See scripts/crashtest.sh for the long form.

#include "Dataobjects.h"
#include "DBEdit.h"
#include "DBGrid.h"
#include "Main.h"
#include "MemTable.h"
#include "Order.h"
#include "Registry.h"
#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QHash>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <QThread>
#include <QXmlStreamReader>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <optional>

namespace {

constexpr char childFlag[] = "--child";
const QString user = QStringLiteral("MARIO");
const QString customerId = QStringLiteral("CL01");
const QString databaseName = QStringLiteral("orders.db");
const QString copiesFolder = QStringLiteral("ordini");

// What the agent types: an item, its variant (none for an item without variants).
struct TypedArticle {
    const char* item;
    const char* variant;
};
const TypedArticle typedArticles[] = {{"AB", ""},   {"CD", ""},   {"EF", ""},   {"GH", ""},  {"CAM", "R"},
                                      {"CAM", "B"}, {"CAM", "V"}, {"MAG", "S"}, {"MAG", "M"}, {"MAG", "L"}};
// The invoice discount of the customer.
constexpr double invoiceDiscount = 0.05;
// Lines per order beyond which the run deletes rather than adds.
constexpr int fullOrder = 7;

// Customer CL01 of price group PG, 5 % invoice discount; every article priced by a scale of the group
// (MAG M with a second scale from 50), and a 10 % discount rule on MAG for every customer.
const QStringList fixtureRows = {
    "insert into t_customer (a_customer_id, a_name, a_address, a_city, a_agent_id, a_blocked, "
    "a_invoice_discount_perc, a_customer_price_group_id) values ('CL01', 'Delta Srl', 'Via Roma 1', 'Milano', "
    "'A1', 0, 5, 'PG')",
    "insert into t_product (a_zelto_product_id, a_item_id, a_variant_id, a_description, a_description2, "
    "a_base_unit_of_measure, a_sales_qty_per_confection, a_inventory, a_sold_out, a_discontinued) values "
    "('1', 'AB', null, 'Calze', null, 'PZ', 6, 100, 0, 0), ('2', 'CD', null, 'Cravatta', null, 'PZ', 1, 100, 0, 0), "
    "('3', 'EF', null, 'Sciarpa', null, 'PZ', 2, 100, 0, 0), ('4', 'GH', null, 'Cappotto', null, 'PZ', 1, 100, 0, 0), "
    "('5', 'CAM', 'R', 'Camicia', 'Rossa', 'PZ', 1, 100, 0, 0), ('6', 'CAM', 'B', 'Camicia', 'Blu', 'PZ', 1, 100, 0, 0), "
    "('7', 'CAM', 'V', 'Camicia', 'Verde', 'PZ', 1, 100, 0, 0), ('8', 'MAG', 'S', 'Maglia', 'Small', 'PZ', 1, 100, 0, 0), "
    "('9', 'MAG', 'M', 'Maglia', 'Medium', 'PZ', 1, 100, 0, 0), ('10', 'MAG', 'L', 'Maglia', 'Large', 'PZ', 1, 100, 0, 0)",
    "insert into t_sales_price (A_ZELTO_SALES_PRICE_ID, A_SALES_CODE, A_ITEM_ID, A_VARIANT_ID, A_MIN_QUANTITY, "
    "A_UNIT_PRICE) values ('1', 'PG', 'AB', null, 1, 2.5), ('2', 'PG', 'CD', null, 1, 12.4), "
    "('3', 'PG', 'EF', null, 1, 7.75), ('4', 'PG', 'GH', null, 1, 99.9), ('5', 'PG', 'CAM', 'R', 1, 10), "
    "('6', 'PG', 'CAM', 'B', 1, 11), ('7', 'PG', 'CAM', 'V', 1, 12.5), ('8', 'PG', 'MAG', 'S', 1, 23.5), "
    "('9', 'PG', 'MAG', 'M', 1, 23.5), ('10', 'PG', 'MAG', 'L', 1, 24.25)",
    "insert into t_sales_line_discount (A_ZELTO_SALES_LINE_DISCOUNT_ID, A_SALES_TYPE, A_SALES_CODE, A_TYPE, A_CODE, "
    "A_VARIANT_ID, A_START_DATE, A_END_DATE, A_MINIMUM_QUANTITY, A_DISCOUNT_PERC, A_ADDITIONAL_DISC_PERC) values "
    "('1', 2, null, 0, 'MAG', null, date('now', '-10 day'), date('now', '+10 day'), 1, 10, 0)",
};

// The settings the fixture starts with; every write of the program keeps them all.
const QList<QPair<QString, QString>> settingsValues = {
    {"DatabaseType", "2"},       {"Login", "mario"},         {"Language", "0"},
    {"Password", "segreto"},     {"DataSource", "QuorlaAgent"}, {"ArticleImageDirectory", ""},
    {"SendOrderToAddress", "ordini@example.com"}, {"HomeDirectory", "."}, {"ArticleFileName", "articoli"},
};

QString number(double value)
{
    return QString::number(value, 'g', 12);
}

// A variant as one word of a report: "-" for none.
QString word(const QString& text)
{
    return text.isEmpty() ? QStringLiteral("-") : text;
}

QString unword(const QString& word)
{
    return word == u"-" ? QString() : word;
}

// ---------------------------------------------------------------------------------------------------
// The child: entry on the order window, reported line by line with write(2), so that a kill loses
// nothing that was reported.

void report(const QString& line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    for (qsizetype written = 0; written < bytes.size();) {
        const ssize_t part = ::write(STDOUT_FILENO, bytes.constData() + written, bytes.size() - written);
        if (part <= 0)
            return;
        written += part;
    }
}

class EntryRun {
public:
    EntryRun(TMainForm& mainForm, quint32 seed) : mainForm(mainForm), random(seed) {}

    void run(int sessions)
    {
        report(QStringLiteral("READY"));
        for (int session = 0; session < sessions; ++session) {
            enterOneOrder();
            report(QStringLiteral("PHASE settings-write"));
            mainForm.writeRegistry();
        }
    }

private:
    // Reopens the cart an earlier run left, else starts a new order, enters and closes the window as
    // the program opens it.
    void enterOneOrder()
    {
        const QString cart = lastCart();
        CustomerObject customer;
        if (cart.isEmpty()) {
            report(QStringLiteral("PHASE new-order"));
            customer.loadFromDatabase(customerId, QString(), mainForm.connection());
        } else {
            report(QStringLiteral("PHASE reopen ") + cart);
        }
        whenModalShown([this, cart](QWidget* window) { enterOrReport(*static_cast<TOrderForm*>(window), !cart.isEmpty()); },
                       600000);
        mainForm.showOrderForm(cart, &customer, false, mainForm.getDatabaseType(), nullptr);
        // The copy of a reopened order is written as the window closes; a new order has no id to copy yet.
        if (!cart.isEmpty() && noNewBox())
            report(QStringLiteral("COPIED ") + cart);
    }

    QString lastCart()
    {
        const QStringList carts = storedRows(mainForm.connection(),
                                             "select a_order_id from t_order where a_user_id = '" + user
                                                 + "' and a_order_type = '1' order by a_order_id desc");
        return carts.value(0);
    }

    // Whatever goes wrong is reported, and the window closed, so that the run goes on to the kill.
    void enterOrReport(TOrderForm& form, bool reopened)
    {
        try {
            enterInto(form, reopened);
        } catch (const std::exception& error) {
            report(QStringLiteral("FAULT ") + QString::fromLocal8Bit(error.what()));
        }
        if (!form.isHidden()) {
            report(QStringLiteral("FAULT the window stayed open"));
            press(&form, "CancelBitBtn");
        }
    }

    void enterInto(TOrderForm& form, bool reopened)
    {
        const QString order = form.getOrderId();
        grid = component<DBGrid>(&form, "OrderDBGrid");
        if (reopened)
            report(QStringLiteral("TOTALS ") + order + u' ' + number(form.OrderMemTable.asFloat(QStringLiteral("A_SUBTOTAL")))
                   + u' ' + number(form.OrderMemTable.asFloat(QStringLiteral("A_TOTAL"))));
        const int steps = static_cast<int>(random.bounded(2, 7));
        for (int step = 0; step < steps; ++step) {
            const int lines = form.LineItemMemTable.rowCountShown();
            const int choice = static_cast<int>(random.bounded(10));
            if (lines > 0 && (choice < 2 || lines >= fullOrder))
                deleteLine(form, order);
            else if (lines > 0 && choice < 5)
                editLine(form, order);
            else
                addLine(form, order);
        }
        closeWindow(form, order);
    }

    void addLine(TOrderForm& form, const QString& order)
    {
        const std::optional<TypedArticle> article = unusedArticle();
        if (!article)
            return editLine(form, order);
        report(QStringLiteral("PHASE typing ") + order);
        grid->setFocus();
        MemTable& lines = form.LineItemMemTable;
        // Down on the last line starts a new one; in an empty grid typing starts the first.
        if (lines.rowCountShown() > 0) {
            lines.last();
            QTest::keyClick(grid, Qt::Key_Down);
        }
        typeInto(0, QString::fromLatin1(article->item));
        if (*article->variant)
            typeInto(1, QString::fromLatin1(article->variant));
        typeInto(4, QString::number(random.bounded(1, 60)));
        postLine(form);
    }

    void editLine(TOrderForm& form, const QString& order)
    {
        selectRow(static_cast<int>(random.bounded(form.LineItemMemTable.rowCountShown())));
        report(QStringLiteral("PHASE typing ") + order);
        const double quantity = form.LineItemMemTable.asFloat(QStringLiteral("A_QUANTITY"));
        typeInto(4, QString::number(quantity + random.bounded(1, 20)));
        postLine(form);
    }

    void deleteLine(TOrderForm& form, const QString& order)
    {
        MemTable& lines = form.LineItemMemTable;
        selectRow(static_cast<int>(random.bounded(lines.rowCountShown())));
        const QString lineId = lines.asString(QStringLiteral("A_LINEITEM_ID"));
        const int before = lines.rowCountShown();
        report(QStringLiteral("PHASE deleting ") + order + u' ' + lineId);
        component<QAction>(&form, "deleteRowBitBtn")->trigger();
        if (noNewBox() && lines.rowCountShown() == before - 1)
            report(QStringLiteral("DELETED ") + order + u' ' + lineId);
    }

    // Posts the line being typed, as leaving it does.
    void postLine(TOrderForm& form)
    {
        MemTable& lines = form.LineItemMemTable;
        report(QStringLiteral("PHASE posting ") + lineText(lines));
        try {
            lines.post();
        } catch (const std::exception& error) {
            report(QStringLiteral("FAULT the line was refused: ") + QString::fromLocal8Bit(error.what()));
            return;
        }
        if (noNewBox())
            report(QStringLiteral("STORED ") + lineText(lines));
    }

    // The comments typed, then OK or the confirmation.
    void closeWindow(TOrderForm& form, const QString& order)
    {
        const QString comment = QStringLiteral("nota%1").arg(random.bounded(100000));
        const bool confirm = random.bounded(3) == 0;
        report(QStringLiteral("PHASE header-save ") + order + u' ' + comment);
        auto* memo = component<DBMemo>(&form, "CommentDBMemo");
        memo->setFocus();
        QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(memo, comment);
        auto* payment = component<DBEdit>(&form, "PaymentCommentDBEdit");
        payment->setFocus();
        payment->selectAll();
        QTest::keyClicks(payment, QStringLiteral("bonifico"));
        grid->setFocus();
        if (confirm) {
            report(QStringLiteral("PHASE confirm ") + order);
            component<QAction>(&form, "ConfirmOrderSpeedButton")->trigger();
        } else {
            press(&form, "OkBitBtn");
        }
        if (form.result() == QDialog::Accepted && noNewBox())
            report((confirm ? QStringLiteral("CONFIRMED ") : QStringLiteral("SAVED ")) + order + u' ' + comment);
        // A reopened order's copy follows at once.
        report(QStringLiteral("PHASE xml-copy ") + order);
    }

    std::optional<TypedArticle> unusedArticle()
    {
        QStringList used;
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            used.append(cell(row, 0) + u'|' + cell(row, 1));
        std::vector<TypedArticle> unused;
        for (const TypedArticle& article : typedArticles) {
            if (!used.contains(QString::fromLatin1(article.item) + u'|' + QString::fromLatin1(article.variant)))
                unused.push_back(article);
        }
        if (unused.empty())
            return std::nullopt;
        return unused[random.bounded(static_cast<quint32>(unused.size()))];
    }

    QString cell(int row, int column) const { return grid->model()->index(row, column).data().toString(); }

    void selectRow(int row)
    {
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(row, 0));
    }

    // Types text into a column of the current line and leaves the cell.
    void typeInto(int column, const QString& text)
    {
        grid->setSelectedIndex(column);
        grid->cellEditor()->selectAll();
        QTest::keyClicks(grid->cellEditor(), text);
        QTest::keyClick(grid->cellEditor(), Qt::Key_Tab);
    }

    // "<order> <line id> <item> <variant> <quantity> <total>" of the current line.
    static QString lineText(const MemTable& lines)
    {
        const auto text = [&lines](const char* name) { return lines.asString(QString::fromLatin1(name)); };
        return QStringList({text("A_ORDER_ID"), text("A_LINEITEM_ID"), text("A_ITEM_ID"), word(text("A_VARIANT_ID")),
                            number(lines.asFloat(QStringLiteral("A_QUANTITY"))),
                            number(lines.asFloat(QStringLiteral("A_TOTAL")))})
            .join(u' ');
    }

    // False after reporting each box the window showed since the last call: this run gives none.
    bool noNewBox()
    {
        bool none = true;
        for (; boxesSeen < boxes.boxes.size(); ++boxesSeen) {
            report(QStringLiteral("FAULT box: ") + QString(boxes.boxes[boxesSeen].text).replace(u'\n', u' '));
            none = false;
        }
        return none;
    }

    TMainForm& mainForm;
    QRandomGenerator random;
    MessageBoxRecorder boxes;
    qsizetype boxesSeen = 0;
    DBGrid* grid = nullptr;
};

int childMain(const QString& folder, quint32 seed)
{
    QDir::setCurrent(folder);
    TMainForm mainForm;
    mainForm.readRegistry();
    // The odbc.ini of the fixture names the database already.
    mainForm.connection().setDatabaseKind(QStringLiteral("2"));
    mainForm.connection().setConnectionString(QStringLiteral("Data Source=QuorlaAgent"));
    mainForm.connection().open();
    EntryRun(mainForm, seed).run(1000);
    return 0;
}

// ---------------------------------------------------------------------------------------------------
// The parent: what the child reported, and the checks after each kill.

struct StoredLine {
    QString order;
    QString item;
    QString variant;
    double quantity = 0.0;
    double total = 0.0;

    bool operator==(const StoredLine& other) const
    {
        return order == other.order && item == other.item && variant == other.variant
            && std::abs(quantity - other.quantity) < 0.0005 && std::abs(total - other.total) < 0.0015;
    }
    QString text() const { return QStringList({order, item, word(variant), number(quantity), number(total)}).join(u' '); }
};

// A line as a copy holds it: item, variant, quantity.
using CopyLines = QStringList;

struct Header {
    QString comment;
    bool confirmed = false;
};

class Reported {
public:
    QHash<int, StoredLine> lines;
    QHash<QString, Header> headers;
    // Per order the lines of each copy that was due, the last last; whether the last was reported written.
    QHash<QString, QList<CopyLines>> copies;
    QHash<QString, bool> lastCopyWritten;

    // What is under way when the child dies: a post (with its values), a deletion, a header save.
    enum class Pending { None, Post, Delete, Header, Confirm };
    Pending pending = Pending::None;
    int pendingLine = 0;
    StoredLine pendingValues;
    QString pendingOrder;
    QString pendingComment;

    QStringList faults;
    QString lastPhase = QStringLiteral("start-up");

    void take(const QString& line)
    {
        const QStringList words = line.split(u' ');
        const QString& kind = words.value(0);
        if (kind == u"PHASE") {
            lastPhase = words.value(1);
            takePhase(words);
        } else if (kind == u"STORED" && words.size() == 7) {
            lines.insert(words[2].toInt(), lineOf(words));
            pending = Pending::None;
        } else if (kind == u"DELETED") {
            lines.remove(words.value(2).toInt());
            pending = Pending::None;
        } else if (kind == u"SAVED" || kind == u"CONFIRMED") {
            Header& header = headers[words.value(1)];
            header.comment = words.value(2);
            header.confirmed = header.confirmed || kind == u"CONFIRMED";
            pending = Pending::None;
        } else if (kind == u"COPIED") {
            lastCopyWritten.insert(words.value(1), true);
        } else if (kind == u"TOTALS") {
            checkShownTotals(words.value(1), words.value(2).toDouble(), words.value(3).toDouble());
        } else if (kind == u"FAULT") {
            faults.append(QStringLiteral("the child: ") + line);
        }
    }

    double subtotalOf(const QString& order) const
    {
        double sum = 0.0;
        for (const StoredLine& line : lines) {
            if (line.order == order)
                sum += line.total;
        }
        return sum;
    }

private:
    static StoredLine lineOf(const QStringList& words)
    {
        return {words[1], words[3], unword(words[4]), words[5].toDouble(), words[6].toDouble()};
    }

    void takePhase(const QStringList& words)
    {
        const QString& phase = words.value(1);
        if (phase == u"posting" && words.size() == 8) {
            pending = Pending::Post;
            pendingLine = words[3].toInt();
            pendingValues = lineOf(words.mid(1));
        } else if (phase == u"deleting") {
            pending = Pending::Delete;
            pendingLine = words.value(3).toInt();
        } else if (phase == u"header-save") {
            pending = Pending::Header;
            pendingOrder = words.value(2);
            pendingComment = words.value(3);
        } else if (phase == u"confirm") {
            pending = Pending::Confirm;
        } else if (phase == u"xml-copy") {
            const QString order = words.value(2);
            const CopyLines due = copyLines(order);
            // An order without lines gets no copy: an earlier one stays.
            if (!due.isEmpty())
                copies[order].append(due);
            lastCopyWritten.insert(order, false);
        }
    }

    // The window shows the totals as stored, which must be those of the stored lines.
    void checkShownTotals(const QString& order, double subtotal, double total)
    {
        const double expected = subtotalOf(order);
        if (std::abs(subtotal - expected) > 0.005 || std::abs(total - expected * (1 - invoiceDiscount)) > 0.005)
            faults.append(QStringLiteral("reopened order %1 shows %2 / %3, its lines make %4")
                              .arg(order, number(subtotal), number(total), number(expected)));
    }

    CopyLines copyLines(const QString& order) const
    {
        CopyLines due;
        for (const StoredLine& line : lines) {
            if (line.order == order)
                due.append(QStringList({line.item, line.variant, number(line.quantity)}).join(u'|'));
        }
        due.sort();
        return due;
    }
};

} // namespace

class TestOrderCrash : public QObject {
    Q_OBJECT

private slots:
    // Kills: QA_CRASH_KILLS (20), seed: QA_CRASH_SEED (random, printed).
    void killedEntryLosesNothing()
    {
        const int kills = qEnvironmentVariableIntValue("QA_CRASH_KILLS") > 0 ? qEnvironmentVariableIntValue("QA_CRASH_KILLS")
                                                                            : 20;
        bool seedGiven = false;
        const quint32 seed = qEnvironmentVariable("QA_CRASH_SEED").toUInt(&seedGiven);
        random.seed(seedGiven ? seed : QRandomGenerator::global()->generate());
        const quint32 runSeed = seedGiven ? seed : random.generate();
        random.seed(runSeed);
        qInfo("crash test: %d kills, seed %u (QA_CRASH_SEED=%u repeats it)", kills, runSeed, runSeed);

        TestFixture fixture;
        folder = fixture.path();
        database = fixture.createDatabase(databaseName, fixtureRows);
        for (const auto& [name, value] : settingsValues)
            storeSetting(programSettingsKey, name, value);
        storeSetting(programSettingsKey, QStringLiteral("SaveSendOrdersDirectory"), fixture.path(copiesFolder));
        {
            Connection connection;
            openSqlite(connection, database);
        }

        int done = 0;
        for (int child = 0; done < kills; ++child) {
            if (runChild(child))
                ++done;
            checkAfterDeath();
            if (!reported.faults.isEmpty())
                break;
        }
        printSummary(done);
        QVERIFY2(reported.faults.isEmpty(), qPrintable(reported.faults.join(u'\n')));
    }

private:
    // Starts a child and kills it at a random moment; false when it ended by itself.
    bool runChild(int index)
    {
        QProcess child;
        child.setProgram(QCoreApplication::applicationFilePath());
        child.setArguments({QString::fromLatin1(childFlag), folder, QString::number(random.generate())});
        child.setStandardErrorFile(childErrorFile());
        child.start();
        if (!child.waitForStarted(60000)) {
            fault(QStringLiteral("child %1 did not start").arg(index));
            return false;
        }
        reported.lastPhase = QStringLiteral("start-up");
        const QString trigger = followUntilKill(child);
        const bool killed = child.state() != QProcess::NotRunning;
        if (killed) {
            child.kill();
            child.waitForFinished(-1);
        } else if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
            fault(QStringLiteral("child %1 ended with %2").arg(index).arg(child.exitCode()) + childErrors());
        }
        // What it reported before it died counts; a line it was still writing does not.
        child.waitForReadyRead(0);
        takeReported(child);
        unread.clear();
        const QByteArray errors = contentOf(childErrorFile());
        if (errors.contains("runtime error") || errors.contains("Sanitizer"))
            fault(QStringLiteral("child %1 had a sanitizer report").arg(index) + childErrors());
        if (killed) {
            ++killsByMoment[reported.lastPhase];
            ++killsByTrigger[trigger];
        }
        return killed;
    }

    // Reads the child's reports until the moment chosen for the kill and tells how it was chosen. Half
    // of the kills follow a phase of a chosen kind (its first to third time, plus up to 20 ms), the
    // other half come at a random time after the child is ready (up to 0.8 s).
    QString followUntilKill(QProcess& child)
    {
        const bool afterPhase = random.bounded(2) == 0;
        const QString phase = QString::fromLatin1(phases[random.bounded(static_cast<int>(std::size(phases)))]);
        int phasesToSee = static_cast<int>(random.bounded(1, 4));
        std::optional<QDeadlineTimer> killAt;
        // A phase that does not come within a minute is given up; a child silent for two is stuck.
        const QDeadlineTimer giveUp(60000);
        QDeadlineTimer silence(120000);
        while (child.state() != QProcess::NotRunning) {
            if (killAt && killAt->hasExpired())
                return QStringLiteral("after a delay");
            if (afterPhase && giveUp.hasExpired())
                return QStringLiteral("given up");
            if (silence.hasExpired()) {
                fault(QStringLiteral("the child reported nothing for two minutes") + childErrors());
                return QStringLiteral("stuck");
            }
            child.waitForReadyRead(killAt ? std::max<qint64>(killAt->remainingTime(), 0) : 100);
            const QStringList lines = takeReported(child);
            if (!lines.isEmpty())
                silence = QDeadlineTimer(120000);
            for (const QString& line : lines) {
                if (!afterPhase && line == u"READY") {
                    killAt = QDeadlineTimer(random.bounded(800));
                } else if (afterPhase && line.startsWith(QStringLiteral("PHASE ") + phase) && --phasesToSee == 0) {
                    QThread::usleep(random.bounded(20000));
                    return QStringLiteral("after ") + phase;
                }
            }
        }
        return QStringLiteral("none");
    }

    // The whole lines the child has written so far, each taken into what was reported.
    QStringList takeReported(QProcess& child)
    {
        unread += child.readAllStandardOutput();
        QStringList lines;
        for (qsizetype end; (end = unread.indexOf('\n')) >= 0; unread.remove(0, end + 1)) {
            lines.append(QString::fromUtf8(unread.left(end)));
            reported.take(lines.last());
        }
        return lines;
    }

    QString childErrorFile() const { return folder + QStringLiteral("/child.err"); }

    QString childErrors() const
    {
        return QStringLiteral("; its errors:\n") + QString::fromLocal8Bit(contentOf(childErrorFile()).right(6000));
    }

    void checkAfterDeath()
    {
        Connection connection;
        openSqlite(connection, database);
        const QStringList integrity = storedRows(connection, QStringLiteral("pragma integrity_check"));
        if (integrity != QStringList({"ok"}))
            fault(QStringLiteral("integrity_check: ") + integrity.join(u' '));
        checkLines(connection);
        checkHeaders(connection);
        connection.close();
        checkSettings();
        checkCopies();
        reported.pending = Reported::Pending::None;
    }

    // Every line reported stored is there as reported, none twice, none that was not at least posted;
    // the line under way may be there or not. What is stored becomes what the next child goes on from.
    void checkLines(Connection& connection)
    {
        const QStringList twice = storedRows(connection, QStringLiteral(
            "select a_lineitem_id from t_lineitem group by a_lineitem_id, a_user_id having count(*) > 1"));
        if (!twice.isEmpty())
            fault(QStringLiteral("lines stored twice: ") + twice.join(u' '));
        QHash<int, StoredLine> stored;
        for (const QString& row : storedRows(connection, QStringLiteral(
                 "select a_lineitem_id, a_order_id, a_item_id, coalesce(a_variant_id, ''), a_quantity, a_total "
                 "from t_lineitem"))) {
            const QStringList columns = row.split(u'|');
            stored.insert(columns[0].toInt(), {columns[1], columns[2], columns[3], columns[4].toDouble(), columns[5].toDouble()});
        }
        const bool postPending = reported.pending == Reported::Pending::Post;
        const bool deletePending = reported.pending == Reported::Pending::Delete;
        for (auto line = reported.lines.cbegin(); line != reported.lines.cend(); ++line) {
            ++linesChecked;
            const bool underWay = (postPending || deletePending) && line.key() == reported.pendingLine;
            const auto found = stored.constFind(line.key());
            if (found == stored.cend()) {
                if (!(underWay && deletePending))
                    fault(QStringLiteral("line %1 reported stored is lost: %2").arg(line.key()).arg(line->text()));
            } else if (!(*found == *line) && !(underWay && postPending && *found == reported.pendingValues)) {
                fault(QStringLiteral("line %1 reported as %2 is stored as %3").arg(line.key()).arg(line->text(), found->text()));
            }
        }
        for (auto line = stored.cbegin(); line != stored.cend(); ++line) {
            if (!reported.lines.contains(line.key())
                && !(postPending && line.key() == reported.pendingLine && *line == reported.pendingValues))
                fault(QStringLiteral("line %1 stored but never reported: %2").arg(line.key()).arg(line->text()));
        }
        reported.lines = stored;
    }

    // The stored totals are those of the stored lines; reported comments and confirmations are stored.
    void checkHeaders(Connection& connection)
    {
        for (const QString& row : storedRows(connection, QStringLiteral(
                 "select a_order_id, coalesce(a_subtotal, 0), coalesce(a_invoice_discount_total, 0), "
                 "coalesce(a_total, 0), coalesce(a_comment, ''), a_order_type from t_order"))) {
            const QStringList columns = row.split(u'|');
            const QString& order = columns[0];
            const double lines = reported.subtotalOf(order);
            const double subtotal = columns[1].toDouble();
            const double discount = subtotal * invoiceDiscount;
            if (std::abs(subtotal - lines) > 0.005 || std::abs(columns[2].toDouble() - discount) > 0.005
                || std::abs(columns[3].toDouble() - (subtotal - discount)) > 0.005)
                fault(QStringLiteral("order %1 holds totals %2 / %3 / %4, its lines make %5")
                          .arg(order, columns[1], columns[2], columns[3], number(lines)));
            const Header expected = reported.headers.value(order);
            const bool headerPending = (reported.pending == Reported::Pending::Header
                                        || reported.pending == Reported::Pending::Confirm)
                && reported.pendingOrder == order;
            if (columns[4] != expected.comment && !(headerPending && columns[4] == reported.pendingComment))
                fault(QStringLiteral("order %1 has comment \"%2\", reported \"%3\"").arg(order, columns[4], expected.comment));
            const bool confirmed = columns[5] == u"2";
            if (confirmed != expected.confirmed && !(reported.pending == Reported::Pending::Confirm && headerPending))
                fault(QStringLiteral("order %1 is of type %2 against what was reported").arg(order, columns[5]));
            Header& now = reported.headers[order];
            now.comment = columns[4];
            now.confirmed = confirmed;
        }
    }

    // The settings store reads back every value; a temporary file left beside it is not the store.
    void checkSettings()
    {
        try {
            Registry registry;
            if (!registry.openKey(programSettingsKey, false)) {
                fault(QStringLiteral("the settings key is gone"));
                return;
            }
            for (const auto& [name, value] : settingsValues) {
                if (registry.readString(name) != value)
                    fault(QStringLiteral("setting %1 reads \"%2\"").arg(name, registry.readString(name)));
            }
        } catch (const std::exception& error) {
            fault(QStringLiteral("the settings file cannot be read: ") + QString::fromLocal8Bit(error.what()));
        }
    }

    // Every copy is whole and holds the lines of a copy that was due, of the last one when that was
    // reported written.
    void checkCopies()
    {
        const QDir copies(folder + u'/' + copiesFolder);
        leftoverFiles = 0;
        for (const QString& name : copies.entryList(QDir::Files)) {
            if (!name.endsWith(QStringLiteral(".xml"))) {
                ++leftoverFiles;
                continue;
            }
            const QString order = name.section(QStringLiteral("_ordine_"), 1).chopped(4);
            const std::optional<CopyLines> lines = copyLinesOf(copies.filePath(name), order);
            if (!lines)
                continue;
            const QList<CopyLines> due = reported.copies.value(order);
            const bool lastWritten = reported.lastCopyWritten.value(order);
            if (lastWritten ? (due.isEmpty() || *lines != due.last()) : !due.contains(*lines))
                fault(QStringLiteral("the copy %1 holds lines %2 of no copy that was due").arg(name, lines->join(u',')));
            ++copiesChecked;
        }
    }

    std::optional<CopyLines> copyLinesOf(const QString& path, const QString& order)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            fault(QStringLiteral("the copy %1 cannot be read").arg(path));
            return std::nullopt;
        }
        QXmlStreamReader xml(&file);
        CopyLines lines;
        bool rootSeen = false;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == u"Ordine") {
                rootSeen = xml.attributes().value(QStringLiteral("id")) == order;
            } else if (xml.name() == u"Riga") {
                const QXmlStreamAttributes a = xml.attributes();
                lines.append(QStringList({a.value(QStringLiteral("NrArticolo")).toString(),
                                          a.value(QStringLiteral("Variazione")).toString(),
                                          number(a.value(QStringLiteral("Quantita")).toString().replace(u',', u'.').toDouble())})
                                 .join(u'|'));
                xml.skipCurrentElement();
            }
        }
        if (xml.hasError() || !rootSeen) {
            fault(QStringLiteral("the copy %1 is not whole: %2").arg(path, xml.errorString()));
            return std::nullopt;
        }
        lines.sort();
        return lines;
    }

    void fault(const QString& text) { reported.faults.append(text + QStringLiteral(" (after a kill at ") + reported.lastPhase + u')'); }

    void printSummary(int kills) const
    {
        qInfo("crash test: %d kills", kills);
        for (auto kind = killsByMoment.cbegin(); kind != killsByMoment.cend(); ++kind)
            qInfo("  killed during %-16s %4d", qPrintable(kind.key()), kind.value());
        for (auto kind = killsByTrigger.cbegin(); kind != killsByTrigger.cend(); ++kind)
            qInfo("  kill %-24s %4d", qPrintable(kind.key()), kind.value());
        qInfo("  lines checked %d, copies checked %d, leftover temporary files %d, faults %lld", linesChecked,
              copiesChecked, leftoverFiles, static_cast<long long>(reported.faults.size()));
    }

    static constexpr const char* phases[] = {"new-order", "reopen",  "typing", "posting",       "deleting",
                                             "header-save", "confirm", "xml-copy", "settings-write"};

    QRandomGenerator random;
    QByteArray unread;
    QString folder;
    QString database;
    Reported reported;
    QMap<QString, int> killsByMoment;
    QMap<QString, int> killsByTrigger;
    int linesChecked = 0;
    int copiesChecked = 0;
    int leftoverFiles = 0;
};

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], childFlag) == 0)
        return childMain(QString::fromLocal8Bit(argv[2]), QString::fromLatin1(argv[3]).toUInt());
    TestOrderCrash test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ordercrash.moc"
