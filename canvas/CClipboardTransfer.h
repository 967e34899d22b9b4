#pragma once
// The program's private clipboard: a page file, a page picture, an icon or
// the frames of an animation put on the system clipboard as one block, so
// that another running editor can paste it. The block carries the screen
// size of the project it was copied from. Pasting writes the block's files
// into the clipboard folder, which the caller empties afterwards.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

class CClipboardTransfer {
public:
    // The clipboard format, as the block is offered on the system clipboard.
    static const char* const kFormat;
    enum BlockKind : int { BLOCK_NONE = 0, BLOCK_PAGE = 1, BLOCK_BACKGROUND = 2, BLOCK_ICON = 3, BLOCK_ANIMATION = 4 };

    // `clipDir` is the folder pasted files are written into; by default a
    // folder of the user's cache.
    explicit CClipboardTransfer(const QString& clipDir = QString());

    void SetClipDir(const QString& folder);
    QString GetClipDir() const;
    // The screen of the open project, stored with every block copied.
    void SetScreenSize(int width, int height);

    // 1 after putting the page file on the clipboard, else -1 (no file, or
    // the clipboard folder cannot be made).
    int CopyPage(const QString& pageFilePath);

    bool HasPage() const { return blockKind() == BLOCK_PAGE; }
    // The stored screen of the block is not larger than the open project's.
    bool FitsScreen() const;
    // Writes the block's (first) file into the clipboard folder under its
    // stored name; its path, empty when there is none or it cannot be written.
    QString PasteFile() const;
    // Deletes the contents of the clipboard folder.
    void ClearClipDir() const;

    // The block as bytes and back (what the system clipboard carries). A
    // block that does not parse reads as no block.
    struct Block {
        int kind = BLOCK_NONE;
        int width = 0, height = 0;
        QString name;
        std::vector<std::pair<QString, QByteArray>> files;
    };
    static QByteArray EncodeBlock(const Block& block);
    static bool DecodeBlock(const QByteArray& bytes, Block* block);

private:
    int blockKind() const;
    bool readBlock(Block* block) const;
    bool putBlock(const Block& block);

    QString m_strClipDir;
    int m_nScreenWidth = 0;
    int m_nScreenHeight = 0;
};
