// The sound library's WAV checks, play times and module sound files.
#include "resources/CWaveInfo.h"

#include "FakeResourceHost.h"
#include "TestSupport.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace c_wave_info_test {

using testsupport::readFile;
using testsupport::writeFile;

namespace {

// Appends the low bytes of v, lowest first, and drops whatever lies above them. With v = 32000
// (0x7D00) and bytes = 4 the array gains 00 7D 00 00.
void le(QByteArray& b, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

// The defaults describe a mono file with a 16-byte fmt chunk, so a test sets just the field it
// wants to differ. With them the samples start at byte 44.
struct WavFields {
    uint32_t fmtSize = 16;
    uint16_t channels = 1;
    const char* chunk = "data"; // the chunk after fmt
    uint32_t dataBytes = 16;
    int64_t claimed = -1;       // the data size written, -1 for dataBytes
};

// A WAV file laid out from the accepted layout: RIFF, WAVE, fmt and its
// fields, then "data" (or "fact" with its size and value before "data", or
// another chunk), then the samples.
QByteArray wav(const WavFields& f)
{
    // A claimed size changes the number written, not the samples appended below, which is how a
    // file can promise more than it holds.
    const uint32_t claimed = f.claimed < 0 ? f.dataBytes : uint32_t(f.claimed);
    QByteArray b("RIFF");
    le(b, 36 + f.dataBytes, 4);
    b += "WAVEfmt ";
    le(b, f.fmtSize, 4);
    le(b, 1, 2);                   // PCM
    le(b, f.channels, 2);
    le(b, 32000, 4);               // sample rate
    le(b, 64000 * f.channels, 4);  // byte rate
    le(b, 2 * f.channels, 2);      // block align
    le(b, 16, 2);                  // bits per sample
    if (f.fmtSize > 16)
        b += QByteArray(int(f.fmtSize - 16), '\0');
    // The fact chunk puts 12 more bytes (name, size, value) before "data", so the samples start at
    // 56 instead of 44.
    if (QByteArray(f.chunk) == "fact") {
        b += "fact";
        le(b, 4, 4);
        le(b, f.dataBytes / 2, 4);
        b += "data";
    } else {
        b += f.chunk;
    }
    le(b, claimed, 4);
    for (uint32_t i = 0; i < f.dataBytes; ++i)
        b.append(char(i * 7 + 1));
    return b;
}

// Must use the same formula as the sample loop in wav(), because the expected module files are
// built from it. The bytes run 1, 8, 15 and so on, so a start that is off by a byte shows up.
QByteArray samples(uint32_t n)
{
    QByteArray b;
    for (uint32_t i = 0; i < n; ++i)
        b.append(char(i * 7 + 1));
    return b;
}

} // namespace

TEST(WaveInfo, WhichFilesAreTaken)
{
    FakeHost host;
    struct Case {
        const char* what;
        QByteArray file;
        int check; // CheckWaveFile
        int kind;  // GetWaveKind
    };
    WavFields stereo;
    stereo.channels = 2;
    WavFields fmt18;
    fmt18.fmtSize = 18;
    WavFields fact;
    fact.chunk = "fact";
    WavFields list;
    list.chunk = "LIST";
    WavFields five;
    five.channels = 3;
    // Taken files give 1 and kind 4, refused ones 0 and 0. The 43-byte case is one byte short of
    // the plain header, whose data size ends at byte 44. The LIST file passes here although
    // PlayTimes expects no duration from it.
    const Case cases[] = {
        {"mono", wav({}), 1, 4},
        {"stereo", wav(stereo), 0, 0},
        {"fmt chunk of 18 bytes", wav(fmt18), 0, 0},
        {"fact chunk", wav(fact), 1, 4},
        {"LIST chunk after fmt", wav(list), 1, 4},
        {"three channels", wav(five), 0, 0},
        {"43 bytes", wav({}).left(43), 0, 0},
        {"not RIFF", "RIFX" + wav({}).mid(4), 0, 0},
        {"not WAVE", wav({}).left(8) + "WAVX" + wav({}).mid(12), 0, 0},
    };
    for (const Case& c : cases) {
        const QString path = host.dir.file("t.wav");
        ASSERT_TRUE(writeFile(path, c.file));
        // No host is set: both checks work from the full path they are given. The same t.wav is
        // rewritten for each case.
        CWaveInfo waves;
        EXPECT_EQ(waves.CheckWaveFile(path), c.check) << c.what;
        EXPECT_EQ(waves.GetWaveKind(path), c.kind) << c.what;
    }
    CWaveInfo waves;
    EXPECT_EQ(waves.CheckWaveFile(host.dir.file("missing.wav")), 0);
}

TEST(WaveInfo, PlayTimes)
{
    FakeHost host;
    CWaveInfo waves;
    waves.SetHost(&host);
    // Mono 16-bit sound at 32000 samples a second takes 64 bytes per millisecond, and the rest is
    // dropped: 64063 / 64 gives 1000, 64064 / 64 gives 1001.
    struct Case {
        uint32_t bytes;
        int ms;
    } const cases[] = {{64000, 1000}, {64000 + 63, 1000}, {64000 + 64, 1001}, {0, 0}, {640, 10}};
    for (const Case& c : cases) {
        const int id = waves.AddWave(QString::number(c.bytes));
        WavFields f;
        f.dataBytes = c.bytes;
        // AddWave makes an entry but not its sound file, so the test writes one under the stored
        // name, to which the extension has to be added.
        ASSERT_TRUE(writeFile(host.GetWaveDir() + waves.GetList().back()->m_strFileName + ".WAV", wav(f)));
        EXPECT_EQ(waves.GetWaveDuration(QString::asprintf("WAV%03d", id)), c.ms) << c.bytes;
    }
    EXPECT_EQ(waves.GetWaveDuration("WAV200"), 0) << "no such entry";
    const int stray = waves.AddWave("nofile");
    EXPECT_EQ(waves.GetWaveDuration(QString::asprintf("WAV%03d", stray)), 0) << "no file";
    // The chunk holds 64000 bytes, a full second if they were counted as samples, so a result of 0
    // shows that the chunk's name matters.
    WavFields list;
    list.chunk = "LIST";
    list.dataBytes = 64000;
    const int listed = waves.AddWave("list");
    ASSERT_TRUE(writeFile(host.GetWaveDir() + waves.GetList().back()->m_strFileName + ".WAV", wav(list)));
    EXPECT_EQ(waves.GetWaveDuration(QString::asprintf("WAV%03d", listed)), 0) << "another chunk: no data";
}

TEST(WaveInfo, ModuleSoundFiles)
{
    FakeHost host;
    CWaveInfo waves;
    waves.SetHost(&host);
    // Adds an entry, puts its WAV file in place and returns the path where Compile should write
    // the module file, numbered by the entry's id. The back of the list is the entry just added.
    auto add = [&](const QString& title, const QByteArray& file) {
        const int id = waves.AddWave(title);
        writeFile(host.GetWaveDir() + waves.GetList().back()->m_strFileName + ".WAV", file);
        return host.output + QString::asprintf("W%03d.bin", id);
    };
    WavFields stereo;
    stereo.channels = 2;
    WavFields fact;
    fact.chunk = "fact";
    fact.dataBytes = 10;
    WavFields list;
    list.chunk = "LIST";
    WavFields cut; // claims 1000 bytes, holds 20
    cut.dataBytes = 20;
    cut.claimed = 1000;
    const QString plain = add("plain", wav({.fmtSize = 16, .channels = 1, .chunk = "data", .dataBytes = 100}));
    const QString two = add("stereo", wav(stereo));
    const QString facts = add("fact", wav(fact));
    const QString other = add("list", wav(list));
    const QString shortened = add("cut", wav(cut));
    waves.Compile();
    // A module file is 16 zero bytes followed by the bare samples; the WAV header is left out.
    EXPECT_EQ(readFile(plain), QByteArray(16, '\0') + samples(100));
    EXPECT_EQ(readFile(plain).size(), 116);
    EXPECT_FALSE(QFileInfo::exists(two)) << "stereo sounds are not compiled";
    EXPECT_EQ(readFile(facts), QByteArray(16, '\0') + samples(10)) << "samples from byte 56";
    EXPECT_EQ(readFile(other), QByteArray(16, '\0')) << "no data chunk: the head alone";
    EXPECT_EQ(readFile(shortened), QByteArray(16, '\0') + samples(20)) << "never beyond the file";
}

TEST(WaveInfo, ModuleSoundFileOfAWavFileSoxMade)
{
    if (!testsupport::haveProgram("sox"))
        GTEST_SKIP() << "sox is not installed";
    FakeHost host;
    const QString made = host.dir.file("tone.wav");
    const QString raw = host.dir.file("tone.raw");
    // 0.25 s of a 440 Hz tone, mono, 16 bits at 32000 samples a second.
    const auto synth = testsupport::run("sox", {"-n", "-r", "32000", "-c", "1", "-b", "16", "-e", "signed-integer",
                                                made, "synth", "0.25", "sine", "440"});
    ASSERT_EQ(synth.exitCode, 0) << synth.err.toStdString();
    // sox also strips its own header, which gives the expected samples without relying on the
    // layout that wav() assumes.
    const auto samplesOut = testsupport::run("sox", {made, "-t", "raw", raw});
    ASSERT_EQ(samplesOut.exitCode, 0) << samplesOut.err.toStdString();

    CWaveInfo waves;
    waves.SetHost(&host);
    ASSERT_EQ(waves.CheckWaveFile(made), 1);
    const int id = waves.AddWave("tone");
    // The name must match the one the first entry gets from its number and title, or Compile would
    // not find the sound.
    ASSERT_TRUE(QFile::copy(made, host.GetWaveDir() + "WAV000-tone.WAV"));
    waves.Compile();
    const QByteArray bin = readFile(host.output + QString::asprintf("W%03d.bin", id));
    const QByteArray expected = readFile(raw);
    // 0.25 s x 32000 samples x 2 bytes is 16000 bytes, and at 64 bytes per millisecond that is the
    // 250 ms expected below.
    ASSERT_EQ(expected.size(), 16000);
    EXPECT_EQ(bin.left(16), QByteArray(16, '\0'));
    EXPECT_EQ(bin.mid(16), expected);
    EXPECT_EQ(waves.GetWaveDuration("WAV000"), 250);
}

} // namespace c_wave_info_test
