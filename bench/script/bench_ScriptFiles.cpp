// Writing a Modbus script of 2 000 objects (1 000 map objects, 1 000 logic
// objects in the global section and 10 page sections) as "Script.xml" and
// reading it back with every check, against QXmlStreamWriter writing the
// same elements with the same attributes as UTF-16 and QXmlStreamReader
// reading them back into the same records, in the same run. A second pair
// of figures writes and reads the file on disk, both written durably the
// same way (a new file synced and renamed over the old one).
//
//   bench_script [benchmark flags]
#include "bench/BenchScript.h"
#include "fw/files/AtomicFile.h"
#include "script/CScriptModel.h"
#include "script/ScriptCodes.h"

#include <QBuffer>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using benchscript::kLogicObjects;
using benchscript::kMapObjects;
using benchscript::kPages;

using Clock = std::chrono::steady_clock;
double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

ScriptProjectData project()
{
    ScriptProjectData p;
    for (int i = 0; i < 2 * kMapObjects; ++i)
        p.n16.append(0x080000 + 2 * i);
    for (int i = 0; i < kPages; ++i)
        p.pages.append(i);
    return p;
}

CScriptModel script(const ScriptProjectData& p)
{
    CScriptModel m;
    benchscript::FillScript(m, p);
    return m;
}

// The reference writer: the same elements and attributes in the same
// order, formatted with tabs, as UTF-16.
QByteArray referenceWrite(const CScriptModel& m)
{
    QString text;
    // Writing into a QString keeps the text in memory as UTF-16 units, so no encoding step is
    // timed here; the bytes are only copied out at the end.
    QXmlStreamWriter w(&text);
    w.setAutoFormatting(true);
    // Qt takes a negative indent as tabs, so -1 is one tab for each level.
    w.setAutoFormattingIndent(-1);
    w.writeStartElement(QStringLiteral("Modbus"));
    w.writeAttribute(QStringLiteral("interval"), QString::number(m.m_config.interval));
    w.writeAttribute(QStringLiteral("ReadInputMode"), QString::number(m.m_config.ReadInputMode));
    w.writeAttribute(QStringLiteral("SlaveID"), QString::number(m.m_config.SlaveID));
    w.writeAttribute(QStringLiteral("EnRTC"), QString::number(m.m_config.EnRTC));
    w.writeAttribute(QStringLiteral("cmdintime"), QString::number(m.m_config.cmdintime));
    w.writeStartElement(QStringLiteral("config"));
    for (const _tScriptMapObj& o : m.m_mapObjects) {
        // An empty element stays open for attributes until the next element is written or its
        // parent ended, then closes itself. It needs no writeEndElement; an extra one would close
        // "config" too early.
        w.writeEmptyElement(QStringLiteral("relative"));
        w.writeAttribute(QStringLiteral("vpaddr"), VpAddressText(o.vpaddr));
        w.writeAttribute(QStringLiteral("vplen"), QString::number(o.vplen));
        w.writeAttribute(QStringLiteral("slaveID"), QString::number(o.slaveID));
        w.writeAttribute(QStringLiteral("mbaddr"), HexText(o.mbaddr, 5));
        w.writeAttribute(QStringLiteral("mblen"), QString::number(o.mblen));
        w.writeAttribute(QStringLiteral("label"), o.label);
    }
    w.writeEndElement();
    // The order lists page numbers, with a negative one standing for the global section.
    for (const int page : m.DefaultSectionOrder()) {
        if (page < 0) {
            w.writeStartElement(QStringLiteral("global"));
        } else {
            w.writeStartElement(QStringLiteral("Page"));
            w.writeAttribute(QStringLiteral("PageNo"), QString::number(page));
        }
        // The whole list is gone through once for each section, so the global section and 10 pages
        // make 11 passes over 1 000 objects. Objects keep their list order within a section, and
        // one whose page is not in the section order is not written.
        for (const _tScriptLgcObj& o : m.m_logicObjects) {
            if (o.page != page)
                continue;
            w.writeEmptyElement(CommandText(o.cmd));
            w.writeAttribute(QStringLiteral("condition"), ConditionText(o.condition));
            w.writeAttribute(QStringLiteral("vpaddr_condition"), VpAddressText(o.vpaddr_condition));
            w.writeAttribute(QStringLiteral("value_condition"), QString::number(o.value_condition));
            // A read command has its own set of attributes: its `addr` is a Modbus address,
            // written as "mbaddr", and it has no value. The `continue` keeps the value attributes
            // below off it.
            if (o.cmd == kScriptRead) {
                w.writeAttribute(QStringLiteral("slaveID"), QString::number(o.slaveID));
                w.writeAttribute(QStringLiteral("vplen"), QString::number(o.vplen));
                w.writeAttribute(QStringLiteral("mbaddr"), HexText(o.addr, 5));
                w.writeAttribute(QStringLiteral("mblen"), QString::number(o.mblen));
                w.writeAttribute(QStringLiteral("label"), o.label);
                continue;
            }
            w.writeAttribute(QStringLiteral("value_type"), o.value_type ? QStringLiteral("variable") : QStringLiteral("const"));
            // One attribute carries either kind of value, so "value_type" has to tell a reader
            // whether this is a VP address or a plain number.
            w.writeAttribute(QStringLiteral("vpaddr_val"), o.value_type ? VpAddressText(o.vpaddr_val)
                                                                        : QString::number(o.constValue));
            // Here `addr` is the VP written to; commands other than read and write get no address
            // attribute at all.
            if (o.cmd == kScriptWrite)
                w.writeAttribute(QStringLiteral("vpaddr"), VpAddressText(o.addr));
            w.writeAttribute(QStringLiteral("label"), o.label);
            w.writeAttribute(QStringLiteral("vplen"), QString::number(o.vplen));
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    // The byte order mark of little-endian UTF-16, by which the reader recognises the encoding.
    // The units after it are copied in the machine's own order, so the two agree on a
    // little-endian machine. The length counts units, hence twice as many bytes.
    QByteArray out("\xFF\xFE", 2);
    out.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return out;
}

// The reference reader: every element's attributes into the records, the
// numbers converted, nothing checked.
int referenceRead(const QByteArray& bytes, QList<_tScriptMapObj>& maps, QList<_tScriptLgcObj>& logic)
{
    maps.clear();
    logic.clear();
    QXmlStreamReader r(bytes);
    // The section being read, carried from one start element to the next: logic elements do not
    // name their page, so each takes the page of the last "global" or "Page" seen.
    int page = -1;
    // Takes both spellings of a number: "0x1F" and "31" both give 31. An absent attribute arrives
    // as an empty view and gives 0, which lets one block below read commands that carry different
    // attributes.
    const auto number = [](QStringView v) { return v.startsWith(u"0x") ? v.mid(2).toLongLong(nullptr, 16) : v.toLongLong(); };
    // A parse error also makes atEnd() true, so malformed input ends the loop and is told apart
    // only by hasError() after it.
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = r.name();
        const QXmlStreamAttributes a = r.attributes();
        if (name == u"relative") {
            _tScriptMapObj o;
            o.vpaddr = uint32_t(number(a.value(QLatin1StringView("vpaddr"))));
            o.vplen = uint16_t(number(a.value(QLatin1StringView("vplen"))));
            o.slaveID = uint8_t(number(a.value(QLatin1StringView("slaveID"))));
            o.mbaddr = uint32_t(number(a.value(QLatin1StringView("mbaddr"))));
            o.mblen = uint16_t(number(a.value(QLatin1StringView("mblen"))));
            o.label = a.value(QLatin1StringView("label")).toString();
            maps.append(o);
        } else if (name == u"global") {
            page = -1;
        } else if (name == u"Page") {
            // Must be set before the section's commands are met, which document order ensures.
            page = int(number(a.value(QLatin1StringView("PageNo"))));
        } else if (name != u"Modbus" && name != u"config") {
            // Whatever is not a known container is taken as a command, its element name being the
            // command itself.
            _tScriptLgcObj o;
            o.cmd = uint8_t(ParseCommand(name));
            o.condition = uint8_t(ParseCondition(a.value(QLatin1StringView("condition"))));
            o.vpaddr_condition = uint32_t(number(a.value(QLatin1StringView("vpaddr_condition"))));
            o.value_condition = number(a.value(QLatin1StringView("value_condition")));
            o.slaveID = uint8_t(number(a.value(QLatin1StringView("slaveID"))));
            o.vplen = uint16_t(number(a.value(QLatin1StringView("vplen"))));
            // Depends on `cmd` being parsed above: it picks the attribute that holds the address,
            // the reverse of the choice made in writing.
            o.addr = uint32_t(number(a.value(QLatin1StringView(o.cmd == kScriptRead ? "mbaddr" : "vpaddr"))));
            o.mblen = uint16_t(number(a.value(QLatin1StringView("mblen"))));
            o.value_type = a.value(QLatin1StringView("value_type")) == u"variable" ? 1 : 0;
            o.constValue = number(a.value(QLatin1StringView("vpaddr_val")));
            o.page = int16_t(page);
            o.label = a.value(QLatin1StringView("label")).toString();
            logic.append(o);
        }
    }
    // A parse error gives -1, which can never equal an expected object count, so callers need only
    // one comparison.
    return r.hasError() ? -1 : int(maps.size() + logic.size());
}

// The reference's reading, its time since `start` added to `total`; false
// (and the benchmark failed) when it did not read every object.
bool readBack(benchmark::State& state, const QByteArray& bytes, Clock::time_point start, double& total)
{
    QList<_tScriptMapObj> maps;
    QList<_tScriptLgcObj> logic;
    const int count = referenceRead(bytes, maps, logic);
    // The clock stops before the count is compared. As `start` was taken before the reference
    // wrote its bytes, the time added covers writing and reading together.
    total += seconds(start, Clock::now());
    if (count == kMapObjects + kLogicObjects)
        return true;
    state.SkipWithError("the reference did not read back whole");
    return false;
}

// Turns summed seconds into a mean per iteration: 0.06 s over 30 iterations shows as 2 ms. The
// ratio is taken from the sums, since the iteration count cancels out; below 1 the model is the
// faster.
void report(benchmark::State& state, double ours, double reference)
{
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = ours / n * 1e3;
    state.counters["reference_ms"] = reference / n * 1e3;
    state.counters["ratio"] = ours / reference;
}

// Times the round trip in memory. The source model is filled once, outside the loop; each
// iteration then runs the model first and the reference second on that same source, so both meet
// the same machine conditions.
void BM_WriteAndReadBackAgainstQtStreams(benchmark::State& state)
{
    const ScriptProjectData p = project();
    const CScriptModel source = script(p);
    // The trailing underscore keeps the total from hiding the function referenceWrite, which the
    // loop calls.
    double ours = 0, reference = 0, oursWrite = 0, referenceWrite_ = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        const QByteArray bytes = source.ScriptXmlBytes();
        oursWrite += seconds(t0, Clock::now());
        // A new model each time, with the project's VPs and pages listed before the read. All of
        // this lies inside the timed span and counts against the model.
        CScriptModel back;
        back.LoadProjectVps(p);
        back.LoadProjectPages(p);
        ScriptReadReport r;
        const bool read = back.ReadScriptBytes(bytes, &r);
        // Taken before the checks below, so that comparing sizes is not timed.
        auto t1 = Clock::now();
        if (!read || back.m_mapObjects.size() != kMapObjects || back.m_logicObjects.size() != kLogicObjects) {
            state.SkipWithError("the script did not read back whole");
            return;
        }
        // Only the model's time becomes the benchmark's own figure; the reference shows up in the
        // counters alone.
        state.SetIterationTime(seconds(t0, t1));
        ours += seconds(t0, t1);
        t0 = Clock::now();
        const QByteArray refBytes = referenceWrite(source);
        referenceWrite_ += seconds(t0, Clock::now());
        // Passes the same t0 as the write above, so `reference` includes the write, just as `ours`
        // does.
        if (!readBack(state, refBytes, t0, reference))
            return;
    }
    report(state, ours, reference);
    // The write share on its own. Taking it from the whole gives the reading: 5 ms in all with 2
    // ms of writing leaves 3 ms.
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_write_ms"] = oursWrite / n * 1e3;
    state.counters["reference_write_ms"] = referenceWrite_ / n * 1e3;
}

// The same comparison through the disk. Both files lie in one temporary folder, so they share a
// file system, and from the second iteration on each save replaces the file of the one before.
void BM_SaveAndLoadFileAgainstQtStreams(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Script.xml"));
    const QString refPath = dir.filePath(QStringLiteral("Reference.xml"));
    const ScriptProjectData p = project();
    const CScriptModel source = script(p);
    double ours = 0, reference = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        CScriptModel back;
        // The load runs only if the save succeeded, and both fall within the timed span.
        const bool ok = source.SaveScriptXml(path) && back.LoadScript(path, p, nullptr);
        auto t1 = Clock::now();
        if (!ok || back.m_logicObjects.size() != kLogicObjects) {
            state.SkipWithError("the script did not save and load");
            return;
        }
        state.SetIterationTime(seconds(t0, t1));
        ours += seconds(t0, t1);
        t0 = Clock::now();
        // Building the reference's bytes is an argument of the call, so it is timed along with the
        // write, as the model's own formatting is within its save.
        if (!fw::WriteFileAtomic(refPath, referenceWrite(source))) {
            state.SkipWithError("the reference could not write");
            return;
        }
        QFile in(refPath);
        // readAll() runs before readBack stops the clock, so opening the file and fetching its
        // bytes count as part of the reference's time.
        if (!in.open(QIODevice::ReadOnly) || !readBack(state, in.readAll(), t0, reference))
            return;
    }
    report(state, ours, reference);
}

} // namespace

// Manual time makes the library use the values given to SetIterationTime, leaving the reference's
// work out of the reported time. The fixed iteration count is also the divisor for the means in
// the counters.
BENCHMARK(BM_WriteAndReadBackAgainstQtStreams)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveAndLoadFileAgainstQtStreams)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
