#pragma once
// The private clipboard format "QUOREL_LUMIOLCD_CLIPBOARD": elements, page
// files, background images, icons and animation folders travel as one
// block (a 1052-byte header and a payload) on the system clipboard, under
// a MIME type of our own, so that they pass between pages, projects and
// running editors. Nothing is kept between calls.
//
// A block on the clipboard may come from anywhere: every size in it is
// checked against the bytes there are, and names it carries must be plain
// file names, or the block counts as none.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class CPageElement;

enum ClipboardBlockKind : int {
    CLIP_ELEMENTS = 1,
    CLIP_BACKGROUND_IMAGE = 2,
    CLIP_ICON = 3,
    CLIP_PAGE = 4,
    CLIP_ANIMATION = 5,
};

struct ClipboardBlockHeader {
    static constexpr int kSize = 1052;
    static constexpr int kNameChars = 512; // with the terminating zero
    uint32_t kind = 0;
    uint32_t payloadLength = 0;
    uint32_t headerSize = kSize;
    uint32_t count = 0;
    uint32_t recordSize = 0;
    uint32_t screenWidth = 0;
    uint32_t screenHeight = 0;
    QString name;
};

// One file of an animation block.
struct ClipboardFile {
    QString name;
    QByteArray bytes;
    uint32_t width = 0, height = 0;
};

class CClipboardTransfer {
public:
    static constexpr const char* kFormatName = "QUOREL_LUMIOLCD_CLIPBOARD";
    static constexpr const char* kMimeType = "application/x-quorel-lumiolcd-clipboard";
    static constexpr int kElementRecordSize = 10496;
    static constexpr int kFileRecordHeadSize = 276;
    static constexpr int kRecordTextChars = 128; // with the terminating zero

    // 0 with nothing selected, 1 put; 0xFFFF when the block cannot be made.
    static int CopyElements(const QList<CPageElement*>& elements);
    // Fills `out` with the elements rebuilt from the block, pop-up children
    // attached to their owners; 0 when there is no element block.
    static int PasteElements(std::vector<std::unique_ptr<CPageElement>>& out);
    // The page file `path` under `name` (its file name when empty): the
    // name the project records, whatever case the file has.
    static int CopyPage(const QString& path, const QString& name = {});
    static int CopyBackgroundImage(const QString& path, const QString& name);
    static int CopyIcon(const QString& path, const QString& name);
    static int CopyAnimation(const QString& folder, const QString& animationName);
    // The path written in the clipboard folder, or empty.
    static QString PasteFile();
    static int PasteAnimation(const QString& targetFolder, QStringList& frames, QString& animationName);

    static bool HasElements() { return GetBlockKind() == CLIP_ELEMENTS; }
    static bool HasBackgroundImage() { return GetBlockKind() == CLIP_BACKGROUND_IMAGE; }
    static bool HasIcon() { return GetBlockKind() == CLIP_ICON; }
    static bool HasPage() { return GetBlockKind() == CLIP_PAGE; }
    static bool HasAnimation() { return GetBlockKind() == CLIP_ANIMATION; }
    static bool FitsScreen();
    static void ClearClipDir();
    static QString GetClipDir();
    static bool CreateClipDir();

    // The block of the clipboard when it is a sound one, else empty.
    static QByteArray GetBlock();
    static int GetBlockKind();
    static int PutBlock(const QByteArray& block);

    // ---- The block format, without the clipboard ----
    // False for a block that is shorter than its header says, of an unknown
    // kind, or that carries a name that is no plain file name.
    static bool ParseBlock(const QByteArray& block, ClipboardBlockHeader* header);
    static QByteArray MakeHeader(const ClipboardBlockHeader& header);
    static QByteArray MakeElementBlock(const QList<CPageElement*>& elements);
    static bool UnpackElementBlock(const QByteArray& block, std::vector<std::unique_ptr<CPageElement>>& out);
    static bool UnpackAnimationBlock(const QByteArray& block, std::vector<ClipboardFile>& files);
    static int CountSelectedRecords(const QList<CPageElement*>& elements);
    static void PackElement(const CPageElement& element, char* record);
    static void UnpackElement(CPageElement& element, const char* record);
};
