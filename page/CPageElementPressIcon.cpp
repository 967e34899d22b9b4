// The pressed look of a key at compile time: an icon of its own cut out of
// the compiled page picture under the key's rectangle.
#include "page/CPageElement.h"

#include "fw/files/AtomicFile.h"
#include "page/CPageServices.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

namespace {

// Icons beyond this many pixels are no cut-out of a screen.
constexpr qint64 kMaxCutPixels = 64LL * 1024 * 1024;

} // namespace

int CPageElement::GetPressIconId(const QString& picture) const
{
    CPageServices& services = PageServices();
    const QString output = services.GetModuleOutputDir();
    if (output.isEmpty() || picture.size() < 6)
        return -1;
    const QString key = picture.left(6);
    const QString compiled = output + key + QStringLiteral(".bin");
    if (!QFileInfo(compiled).isFile())
        return -1;
    // An icon is its own pressed look.
    if (picture.startsWith(QLatin1String("DI")))
        return services.GetIconIdByName(m_strIconLibrary, picture);
    const int known = services.FindIconPressInfo(key, m_rect);
    if (known >= 0)
        return known;

    const qint64 sw = services.ScreenWidth();
    const qint64 sh = services.ScreenHeight();
    const qint64 w = qint64(m_rect.right) - m_rect.left;
    const qint64 h = qint64(m_rect.bottom) - m_rect.top;
    if (sw <= 0 || sh <= 0 || sw * sh > kMaxCutPixels || w <= 0 || h <= 0 || w > 0xFFFF || h > 0xFFFF ||
        w * h > kMaxCutPixels)
        return -1;
    QFile file(compiled);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // The screen's pixels; a shorter file leaves the rest black.
    QByteArray screen(sw * sh * 2, '\0');
    const qint64 got = file.read(screen.data(), screen.size());
    file.close();
    if (got < 0)
        return -1;

    QByteArray icon(6 + w * h * 2, '\0');
    icon[0] = char(w >> 8);
    icon[1] = char(w);
    icon[2] = char(h >> 8);
    icon[3] = char(h);
    icon[4] = 0;
    icon[5] = 1;
    // Row y of the icon is the picture's row top + y from column left; what
    // lies outside the screen stays black.
    const qint64 left = m_rect.left;
    const qint64 top = m_rect.top;
    const qint64 from = std::max<qint64>(left, 0);
    const qint64 to = std::min<qint64>(left + w, sw);
    for (qint64 y = 0; y < h && to > from; ++y) {
        const qint64 row = top + y;
        if (row < 0 || row >= sh)
            continue;
        std::memcpy(icon.data() + 6 + (y * w + (from - left)) * 2, screen.constData() + (row * sw + from) * 2,
                    size_t((to - from) * 2));
    }

    const int id = services.ReserveIconIdRange(1);
    if (id < 0)
        return -1;
    if (!fw::WriteFileAtomic(output + QStringLiteral("DI%1.bin").arg(id, 4, 10, QLatin1Char('0')), icon))
        return -1;
    // Recorded under the picture it was cut from.
    services.AddIconPressInfo(id, key, m_rect);
    return id;
}
