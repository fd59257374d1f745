#pragma once
// The fuzz targets: each feeds one input to one reader of files that come from outside the program
// (the update server, the user, the build). A target returns normally whatever the input; a broken
// promise of the reader (a value written and not read back, a split that never ends) aborts.
// The libFuzzer programs of this folder and the regression test run the same targets.

#include <QByteArray>
#include <QStringList>

#include <functional>

using FuzzTarget = std::function<void(const QByteArray& input)>;

// The names of the targets: news, registry, odbcini, tokenizer, catalogue, report.
QStringList fuzzTargetNames();
// The target of that name; an unknown name aborts.
FuzzTarget fuzzTarget(const QString& name);
