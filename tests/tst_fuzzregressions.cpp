// Every input kept in fuzz/ (the seed corpus and the inputs that once crashed or hung a reader) run
// through its fuzz target; in the sanitized build a memory fault or undefined behaviour fails the test.

#include "FuzzTargets.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTest>

class TestFuzzRegressions : public QObject {
    Q_OBJECT

private slots:
    void keptInputs_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("path");
        const QString fuzzFolder = qEnvironmentVariable("QA_SOURCE_DIR") + QStringLiteral("/fuzz");
        int inputs = 0;
        for (const QString& folder : {QStringLiteral("corpus"), QStringLiteral("regressions")}) {
            for (const QString& target : fuzzTargetNames()) {
                QDirIterator files(fuzzFolder + '/' + folder + '/' + target, QDir::Files);
                while (files.hasNext()) {
                    const QString path = files.next();
                    QTest::newRow(qPrintable(target + '/' + folder + '/' + files.fileName())) << target << path;
                    ++inputs;
                }
            }
        }
        QVERIFY2(inputs > 0, "no kept fuzz inputs found");
    }

    void keptInputs()
    {
        QFETCH(QString, target);
        QFETCH(QString, path);
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        fuzzTarget(target)(file.readAll());
    }
};

QTEST_MAIN(TestFuzzRegressions)
#include "tst_fuzzregressions.moc"
