// Runs a fuzz target over kept inputs, as the test suite does: the target
// named first, then every file of the folders given (the seed corpus, the
// crash reproducers), each once, in name order. A crash, sanitizer report
// or abort fails the test; a folder that does not exist counts as empty,
// but at least one input must have run.
#include "FuzzTargets.h"

#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdio>
#include <cstring>

extern "C" const char* __asan_default_options() { return "detect_leaks=1:abort_on_error=0"; }
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

int main(int argc, char** argv)
{
    const FuzzTarget* target = nullptr;
    for (const FuzzTarget& t : kFuzzTargets)
        if (argc > 1 && std::strcmp(argv[1], t.name) == 0)
            target = &t;
    if (!target) {
        std::fprintf(stderr, "usage: %s <target> <folder>...; no target named %s\n", argv[0], argc > 1 ? argv[1] : "");
        return 1;
    }
    int inputs = 0;
    for (int i = 2; i < argc; ++i) {
        const QDir dir(QString::fromLocal8Bit(argv[i]));
        for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
            QFile file(dir.filePath(name));
            if (!file.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(file.fileName()));
                return 1;
            }
            const QByteArray bytes = file.readAll();
            std::fprintf(stderr, "%s (%lld bytes)\n", qPrintable(file.fileName()), static_cast<long long>(bytes.size()));
            target->testOneInput(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
            ++inputs;
        }
    }
    std::fprintf(stderr, "%d inputs replayed\n", inputs);
    return inputs > 0 ? 0 : 1;
}
