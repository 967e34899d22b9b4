// Runs a fuzz target over kept inputs, as the test suite does: the target
// named first, then every file of the folders given (the seed corpus, the
// crash reproducers), each once, in name order. Each file is also fed
// derived from it, the same every run: cut at each length (every length up
// to kEveryLengthUpTo, then at most kStridedCuts more, evenly spread), with
// each 16- and 32-bit field of its first kFieldBytes bytes set to 0, 1 and
// its largest value, and kFlips copies with bytes flipped and fields set at
// places a fixed seed picks, some of them cut as well. A reader change that
// breaks a target's own check, or reads or writes out of bounds on a nearby
// input, fails here without a fuzz run. A crash, sanitizer report or abort
// fails the test; a folder that does not exist counts as empty, but at
// least one input must have run. A target whose input takes long is given
// a share of the derived inputs ("--derived=<n>", from its DERIVED).
#include "FuzzTargets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

extern "C" const char* __asan_default_options() { return "detect_leaks=1:abort_on_error=0"; }
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
// The sanitizers' own, where the program is built with them.
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace {

// The input being fed, told when it fails: a sanitizer report or abort
// names the derived input that caused it, in hex.
QByteArray g_current;
const char* g_from = "";

void tellCurrent()
{
    std::fprintf(stderr, "failed on an input derived from %s (%lld bytes): %s\n", g_from,
                 static_cast<long long>(g_current.size()), g_current.toHex().constData());
}

extern "C" void onAbort(int)
{
    tellCurrent();
    std::signal(SIGABRT, SIG_DFL);
    std::raise(SIGABRT);
}

constexpr qsizetype kEveryLengthUpTo = 160;
constexpr qsizetype kStridedCuts = 48;
constexpr qsizetype kFieldBytes = 64;
constexpr int kFlips = 96;

// A fixed sequence of numbers (splitmix64): the same inputs on every
// machine and every run.
struct Sequence {
    uint64_t state;
    uint64_t next()
    {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    qsizetype below(qsizetype n) { return n > 0 ? qsizetype(next() % uint64_t(n)) : 0; }
};

void setField(QByteArray& bytes, qsizetype at, int width, uint64_t value)
{
    for (int k = 0; k < width && at + k < bytes.size(); ++k)
        bytes[at + k] = char(uint8_t(value >> (8 * k)));
}

// Calls `feed` with each input derived from `seed` (not `seed` itself).
void derive(const QByteArray& seed, const std::function<void(const QByteArray&)>& feed)
{
    const qsizetype size = seed.size();
    for (qsizetype n = 0; n < std::min(size, kEveryLengthUpTo + 1); ++n)
        feed(seed.left(n));
    if (size > kEveryLengthUpTo + 1) {
        const qsizetype rest = size - (kEveryLengthUpTo + 1);
        const qsizetype step = std::max<qsizetype>(1, (rest + kStridedCuts - 1) / kStridedCuts);
        for (qsizetype n = kEveryLengthUpTo + 1; n < size; n += step)
            feed(seed.left(n));
    }
    static constexpr uint64_t kValues[] = {0, 1, ~uint64_t(0)};
    for (qsizetype at = 0; at < std::min(size, kFieldBytes); ++at)
        for (const int width : {2, 4})
            for (const uint64_t value : kValues) {
                QByteArray mutated = seed;
                setField(mutated, at, width, value);
                if (mutated != seed)
                    feed(mutated);
            }
    Sequence random{uint64_t(size) * 0x100000001B3ull};
    for (int i = 0; i < kFlips && size > 0; ++i) {
        QByteArray mutated = seed;
        const int changes = 1 + int(random.below(4));
        for (int c = 0; c < changes; ++c) {
            // Most changes fall within the headers.
            const qsizetype at = random.below(random.below(2) == 0 ? std::min(size, kFieldBytes) : size);
            if (random.below(2) == 0)
                mutated[at] = char(uint8_t(mutated[at]) ^ uint8_t(1 + random.below(255)));
            else
                setField(mutated, at, random.below(2) == 0 ? 2 : 4, kValues[random.below(3)]);
        }
        if (random.below(3) == 0)
            mutated.truncate(random.below(size));
        feed(mutated);
    }
}

} // namespace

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
    if (__sanitizer_set_death_callback)
        __sanitizer_set_death_callback(tellCurrent);
    std::signal(SIGABRT, onAbort);
    // "--derived=<n>" after the target: at most about n derived inputs in
    // all, evenly spread over each file's (for a target whose input takes
    // long).
    int first = 2;
    long budget = 0;
    if (argc > 2 && std::strncmp(argv[2], "--derived=", 10) == 0) {
        budget = std::strtol(argv[2] + 10, nullptr, 10);
        first = 3;
    }
    QList<QFileInfo> files;
    for (int i = first; i < argc; ++i)
        files += QDir(QString::fromLocal8Bit(argv[i])).entryInfoList(QDir::Files, QDir::Name);
    int inputs = 0, derived = 0;
    const auto run = [&](const QByteArray& bytes) {
        g_current = bytes;
        target->testOneInput(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
    };
    for (const QFileInfo& info : files) {
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(file.fileName()));
            return 1;
        }
        const QByteArray bytes = file.readAll();
        std::fprintf(stderr, "%s (%lld bytes)\n", qPrintable(file.fileName()), static_cast<long long>(bytes.size()));
        const QByteArray from = info.fileName().toLocal8Bit();
        g_from = from.constData();
        run(bytes);
        ++inputs;
        long count = 0;
        if (budget > 0)
            derive(bytes, [&](const QByteArray&) { ++count; });
        const long share = std::max<long>(1, budget / std::max<qsizetype>(1, files.size()));
        const long step = budget > 0 ? std::max<long>(1, (count + share - 1) / share) : 1;
        long k = 0;
        derive(bytes, [&](const QByteArray& d) {
            if (k++ % step != 0)
                return;
            run(d);
            ++derived;
        });
    }
    std::fprintf(stderr, "%d inputs replayed, %d derived from them\n", inputs, derived);
    return inputs > 0 ? 0 : 1;
}
