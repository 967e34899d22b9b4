#include "canvas/CClipboardTransfer.h"

#include <QClipboard>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QSaveFile>
#include <QStandardPaths>

const char* const CClipboardTransfer::kFormat = "QUOREL_LUMIOLCD_CLIPBOARD";

namespace {

// The same block under a MIME type, for desktops that offer only those.
const char* const kMimeFormat = "application/x-quorel-lumiolcd-clipboard";
constexpr quint32 kMagic = 0x42434C51; // "QLCB"
constexpr quint16 kBlockVersion = 1;
// A block is one page or picture, or the frames of one animation.
constexpr quint32 kMaxFiles = 4096;

QClipboard* systemClipboard()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

// A stored name is a bare file name: it never leads out of the folder.
bool isPlainFileName(const QString& name)
{
    return !name.isEmpty() && name.size() <= 255 && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(u'/') && !name.contains(u'\\') && !name.contains(QChar(0));
}

} // namespace

CClipboardTransfer::CClipboardTransfer(const QString& clipDir) { SetClipDir(clipDir); }

void CClipboardTransfer::SetClipDir(const QString& folder)
{
    m_strClipDir = folder;
    if (!m_strClipDir.isEmpty() && !m_strClipDir.endsWith(u'/'))
        m_strClipDir += u'/';
}

QString CClipboardTransfer::GetClipDir() const
{
    // Without a folder of its own: the user's cache folder, known only once
    // the application has its name.
    if (!m_strClipDir.isEmpty())
        return m_strClipDir;
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/clipboard/");
}

void CClipboardTransfer::SetScreenSize(int width, int height)
{
    m_nScreenWidth = width;
    m_nScreenHeight = height;
}

QByteArray CClipboardTransfer::EncodeBlock(const Block& block)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << kMagic << kBlockVersion << static_cast<quint16>(block.kind) << static_cast<qint32>(block.width)
        << static_cast<qint32>(block.height) << block.name << static_cast<quint32>(block.files.size());
    for (const auto& [name, data] : block.files)
        out << name << data;
    return bytes;
}

bool CClipboardTransfer::DecodeBlock(const QByteArray& bytes, Block* block)
{
    QDataStream in(bytes);
    in.setByteOrder(QDataStream::LittleEndian);
    quint32 magic = 0, count = 0;
    quint16 version = 0, kind = 0;
    qint32 width = 0, height = 0;
    Block b;
    in >> magic >> version >> kind >> width >> height >> b.name >> count;
    if (in.status() != QDataStream::Ok || magic != kMagic || version != kBlockVersion || kind < BLOCK_PAGE ||
        kind > BLOCK_ANIMATION || count > kMaxFiles)
        return false;
    b.kind = kind;
    b.width = width;
    b.height = height;
    for (quint32 i = 0; i < count; ++i) {
        QString name;
        QByteArray data;
        // QDataStream refuses lengths beyond what the buffer holds.
        in >> name >> data;
        if (in.status() != QDataStream::Ok || !isPlainFileName(name))
            return false;
        b.files.emplace_back(name, data);
    }
    if (b.files.empty())
        return false;
    *block = std::move(b);
    return true;
}

bool CClipboardTransfer::putBlock(const Block& block)
{
    QClipboard* clipboard = systemClipboard();
    if (!clipboard)
        return false;
    auto* data = new QMimeData;
    const QByteArray bytes = EncodeBlock(block);
    data->setData(QString::fromLatin1(kFormat), bytes);
    data->setData(QString::fromLatin1(kMimeFormat), bytes);
    clipboard->setMimeData(data);
    return true;
}

bool CClipboardTransfer::readBlock(Block* block) const
{
    QClipboard* clipboard = systemClipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    if (!data)
        return false;
    QByteArray bytes = data->data(QString::fromLatin1(kFormat));
    if (bytes.isEmpty())
        bytes = data->data(QString::fromLatin1(kMimeFormat));
    return !bytes.isEmpty() && DecodeBlock(bytes, block);
}

int CClipboardTransfer::blockKind() const
{
    Block block;
    return readBlock(&block) ? block.kind : BLOCK_NONE;
}

int CClipboardTransfer::CopyPage(const QString& pageFilePath)
{
    QFile file(pageFilePath);
    if (!QDir().mkpath(GetClipDir()) || !file.open(QIODevice::ReadOnly))
        return -1;
    Block block;
    block.kind = BLOCK_PAGE;
    block.width = m_nScreenWidth;
    block.height = m_nScreenHeight;
    block.name = QFileInfo(pageFilePath).fileName();
    block.files.emplace_back(block.name, file.readAll());
    if (file.error() != QFileDevice::NoError)
        return -1;
    return putBlock(block) ? 1 : -1;
}

bool CClipboardTransfer::FitsScreen() const
{
    Block block;
    return readBlock(&block) && block.width <= m_nScreenWidth && block.height <= m_nScreenHeight;
}

QString CClipboardTransfer::PasteFile() const
{
    Block block;
    if (!readBlock(&block) || !QDir().mkpath(GetClipDir()))
        return QString();
    const auto& [name, data] = block.files.front();
    const QString path = GetClipDir() + name;
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size() || !out.commit())
        return QString();
    return path;
}

void CClipboardTransfer::ClearClipDir() const
{
    QDir dir(GetClipDir());
    if (!dir.exists())
        return;
    for (const QFileInfo& entry : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.absoluteFilePath()).removeRecursively();
        else
            QFile::remove(entry.absoluteFilePath());
    }
}
