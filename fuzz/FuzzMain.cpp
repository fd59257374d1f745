// One libFuzzer program per target; QA_FUZZ_TARGET names it.

#include "FuzzTargets.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdio>
#include <cstdint>

// The readers warn about every broken input; only a fatal message is worth reading here.
void keepFatalMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtFatalMsg)
        fprintf(stderr, "%s\n", qPrintable(message));
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication application(*argc, *argv);
    qInstallMessageHandler(keepFatalMessages);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const FuzzTarget target = fuzzTarget(QStringLiteral(QA_FUZZ_TARGET));
    target(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    return 0;
}
