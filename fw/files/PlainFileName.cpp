#include "fw/files/PlainFileName.h"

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
    return QStringLiteral("%1 names the file \"%2\", which lies outside its folder (a name may hold no \"/\", \"\\\" "
                          "or NUL and may not be \".\" or \"..\")")
        .arg(what, shown);
}

} // namespace fw
