/*
 * Turns a text number and its values into a message, through the installed writer or else from the
 * English text. The writer is an atomic pointer, so it can be swapped while other threads ask for
 * texts.
 */
#include "fw/base/LayerText.h"

#include <atomic>

namespace fw {

namespace {

std::atomic<LayerTextWriter> g_writer{nullptr};

} // namespace

QString FillNumberedMarkers(const QString& text, const QStringList& values)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // With two values %3 stays as it is, and %12 is marker %1 followed by a 2.
        if (c == u'%' && i + 1 < text.size() && text[i + 1] >= u'1' && text[i + 1] <= u'9') {
            const qsizetype n = text[i + 1].unicode() - u'1';
            if (n < values.size()) {
                out += values[n];
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

QString TextOf(LayerText text, const QStringList& values)
{
    if (const LayerTextWriter writer = g_writer.load())
        return writer(text, values);
    return FillNumberedMarkers(QString::fromUtf8(LayerTextEnglish(text)), values);
}

void SetLayerTextWriter(LayerTextWriter writer) { g_writer.store(writer); }

} // namespace fw
