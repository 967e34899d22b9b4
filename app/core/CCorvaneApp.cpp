#include "app/core/CCorvaneApp.h"

#include "fw/sys/ProgramFolder.h"

#include <QFile>
#include <cstdio>
#include <QTextStream>

CCorvaneApp theApp;

namespace {

struct LimitKey {
    const char* key; // seven characters
    uint16_t highest;
};

// Rows 1 to 18 of the limits: the keys of "config.ini" and the largest
// value each takes.
constexpr LimitKey kLimitKeys[18] = {
    {"MAX_TPK", 512}, {"MAX_VPK", 512}, {"MAX_STR", 512}, {"MAX_NUM", 512}, {"MAX_Gra", 512}, {"MAX_Bit", 512},
    {"MAX_SST", 512}, {"MAX_ICO", 512}, {"MAX_ANI", 512}, {"MAX_RTC", 512}, {"MAX_Pro", 512}, {"MAX_IDX", 512},
    {"MAX_I32", 512}, {"MAX_TIM", 512}, {"MAX_PAN", 512}, {"MAX_BIT", 512}, {"MAX_QRC", 512}, {"MAX_TCH", 64},
};

constexpr char kLimitSection[] = "[ELEMENT_NUMBER_CONFIG]";
constexpr char kIconLimitKey[] = "MAX_RES_ICON";
constexpr int kIconLimitHighest = 10000;

} // namespace

const std::array<uint16_t, kElementLimitCount>& CCorvaneApp::DefaultElementLimits()
{
    static const std::array<uint16_t, kElementLimitCount> defaults = {
        256, 64, 128, 120, 8, 32, 128, 128, 8, 8, 32, 64, 32, 8, 8, 64, 8, 8, 8, 10000};
    return defaults;
}

CCorvaneApp::CCorvaneApp()
    : m_nFileVersionStamp(2018941),
      m_nOriginalProjectVersion(0),
      m_nReleaseNumber(947),
      m_strProductName(QStringLiteral("Quorel Velquin")),
      m_strVersionText(QStringLiteral("V9.47")),
      m_elementLimits(DefaultElementLimits())
{
}

QString CCorvaneApp::GetExeFolder() { return fw::ProgramFolder(); }

void CCorvaneApp::PrintOutput(const QString& text)
{
    OutputSink sink;
    {
        std::lock_guard<std::mutex> lock(m_outputMutex);
        sink = m_outputSink;
    }
    if (sink)
        sink(text);
    else
        fprintf(stderr, "> %s\n", text.toUtf8().constData());
}

void CCorvaneApp::SetOutputSink(OutputSink sink)
{
    std::lock_guard<std::mutex> lock(m_outputMutex);
    m_outputSink = std::move(sink);
}

int CCorvaneApp::ParseLimitValue(const QString& line)
{
    const qsizetype eq = line.indexOf('=');
    if (eq < 0)
        return -1;
    const QString rest = line.mid(eq + 1);
    const qsizetype semi = rest.indexOf(';');
    if (semi <= 0)
        return -1;
    // As the C library's decimal conversion: blanks, a sign, then digits up
    // to the first other character; no digits gives 0.
    const QString number = rest.left(semi);
    qsizetype i = 0;
    while (i < number.size() && (number[i] == ' ' || number[i] == '\t' || number[i] == '\n' || number[i] == '\r' ||
                                 number[i] == '\v' || number[i] == '\f'))
        ++i;
    bool negative = false;
    if (i < number.size() && (number[i] == '+' || number[i] == '-')) {
        negative = number[i] == '-';
        ++i;
    }
    long long v = 0;
    while (i < number.size() && number[i] >= '0' && number[i] <= '9') {
        if (v < 10'000'000'000LL)
            v = v * 10 + (number[i].unicode() - '0');
        ++i;
    }
    if (negative)
        v = -v;
    if (v > INT32_MAX)
        return INT32_MAX;
    if (v < INT32_MIN)
        return INT32_MIN;
    return static_cast<int>(v);
}

void CCorvaneApp::LoadElementLimits(const QString& folder)
{
    // Opened for reading and writing, as the original did: a read-only
    // file counts as missing and keeps every default.
    QFile file((folder.isEmpty() ? GetExeFolder() : folder) + QStringLiteral("config.ini"));
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
        return;
    QTextStream in(&file);
    // The file is plain 8-bit text; its keys and numbers are ASCII.
    in.setEncoding(QStringConverter::Latin1);
    const auto& defaults = DefaultElementLimits();
    bool inSection = false;
    while (!in.atEnd()) {
        QString line = in.readLine();
        if (line.endsWith('\r'))
            line.chop(1);
        if (!inSection) {
            inSection = line == QLatin1String(kLimitSection);
            continue;
        }
        const QString head = line.left(7);
        for (int row = 0; row < 18; ++row) {
            if (head != QLatin1String(kLimitKeys[row].key))
                continue;
            const int v = ParseLimitValue(line);
            if (v <= defaults[row])
                m_elementLimits[row] = defaults[row];
            else if (v <= kLimitKeys[row].highest)
                m_elementLimits[row] = static_cast<uint16_t>(v);
            break;
        }
        const qsizetype eq = line.indexOf('=');
        QString key = eq < 0 ? QString() : line.left(eq);
        while (key.endsWith('\t'))
            key.chop(1);
        while (key.endsWith(' '))
            key.chop(1);
        if (key == QLatin1String(kIconLimitKey)) {
            int v = ParseLimitValue(line);
            if (v > kIconLimitHighest)
                v = kIconLimitHighest;
            m_elementLimits[kLimitResourceIcons] = static_cast<uint16_t>(v);
        }
    }
}
