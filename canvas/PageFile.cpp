#include "canvas/PageFile.h"

#include "fw/files/AtomicFile.h"
#include "page/CPageServices.h"

#include <QFile>

bool LoadPageBytes(const QByteArray& bytes, uint32_t version, CWorkArea& area, QString* error)
{
    // Fix-ups that mark the project modified take effect only when the
    // whole page has been read.
    CDeferProjectModified deferred;
    CWorkArea page;
    CArchive ar(bytes, static_cast<int>(version));
    page.Serialize(ar);
    if (ar.IsOk() && !ar.AtEnd())
        ar.SetError(QStringLiteral("%1 bytes follow the end of the page at offset %2; the page file is damaged or "
                                   "belongs to a project of another version than %3.")
                        .arg(ar.BytesLeft())
                        .arg(ar.Position())
                        .arg(version));
    if (ar.HasError()) {
        if (error)
            *error = ar.ErrorString();
        return false;
    }
    area.Swap(page);
    deferred.Commit();
    return true;
}

bool LoadPageFile(const QString& path, uint32_t version, CWorkArea& area, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("The page file \"%1\" cannot be read: %2").arg(path, file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    QString why;
    if (!LoadPageBytes(bytes, version, area, &why)) {
        if (error)
            *error = QStringLiteral("The page file \"%1\" is damaged: %2").arg(path, why);
        return false;
    }
    return true;
}

QByteArray StorePageBytes(CWorkArea& area, uint32_t version)
{
    CArchive ar(static_cast<int>(version));
    area.Serialize(ar);
    return ar.Data();
}

bool StorePageFile(const QString& path, uint32_t version, CWorkArea& area, QString* error)
{
    QString why;
    if (!fw::WriteFileAtomic(path, StorePageBytes(area, version), &why)) {
        if (error)
            *error = QStringLiteral("The page file \"%1\" cannot be written: %2").arg(path, why);
        return false;
    }
    return true;
}
