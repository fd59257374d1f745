#pragma once
// Main windows for tests: one on a fixture's SQLite database with its settings, and the one whose log
// the whole test program writes to.

#include "TestSupport.h"

#include <QList>
#include <QPair>
#include <QString>

#include <memory>

class TMainForm;

// A main window working on the SQLite file: its settings say SQLite, plus the given name/value pairs,
// it has read them and it is connected to the file.
std::unique_ptr<TMainForm> sqliteMainForm(const QString& databaseFile,
                                          const QList<QPair<QString, QString>>& settings = {});

// The program's log is made once, in the folder of the first main window, and kept for the run: this
// makes that first window in a fixture of its own, to be kept until the test program ends.
std::unique_ptr<TestFixture> fixtureOfTheRunLog();
// What the run's log holds so far; empty when there is none yet.
QString runLogText(const TestFixture& logFixture);
