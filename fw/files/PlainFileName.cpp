#include "fw/files/PlainFileName.h"

#include "fw/base/LayerText.h"

namespace fw {

bool IsPlainFileName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name)
        if (c == u'/' || c == u'\\' || c == QChar(0))
            return false;
    return true;
}

QString NotPlainFileNameMessage(const QString& what, const QString& name)
{
    QString shown = name;
    shown.replace(QChar(0), QLatin1String("\\0"));
    return TextOf(LayerText::NameOutsideFolder, {what, shown});
}

} // namespace fw
