#pragma once
// The project's animations: each one an ordered list of frame pictures of
// one size, kept as BMP files in its own folder "ANI%03d" under the
// project's animation folder, and listed with its identifier in the
// project file.
//
// The table here holds the list, its identifiers and the package folders;
// the frames are edited by the animation dialog and compiled by the build.
#include "project/CSequenceFactory.h"
#include "resources/CResourceHost.h"

#include <QStringList>

class CAniPackage : public CObject {
    VQ_DECLARE_SERIAL(CAniPackage)
public:
    CAniPackage() = default;

    // Identifier, size and name cleared, no frames.
    void Reset();
    void SetId(int id) { m_nId = id; }
    int GetId() const { return m_nId; }
    void SetName(const QString& name) { m_strName = name; }
    const QString& GetName() const { return m_strName; }
    // Appends a frame file name (name and extension); an empty one is
    // ignored.
    void AddFrame(const QString& fileName);

    // The most frames the module's animation file can hold: its header
    // counts them in one byte.
    static constexpr int kMaxFrames = 255;

    // Compiles the animation into the module output folder as its key +
    // ".bin": the first frame's icon file (its header carrying the frame
    // count), then the pixels of each further frame. Nothing is made for no
    // frames. False when there are more than kMaxFrames (with an error
    // line), a frame cannot be converted (`why` then names the frame, found
    // in any case of its name and its folder's, and the reason) or the file
    // cannot be written (its path is printed then); the old file then stays
    // as it was.
    bool BuildModuleFile(CResourceHost& host, QString* why = nullptr) const;

    // Identifier, width, height, name, then the frame names; no gates.
    void Serialize(CArchive& ar) override;

    int m_nId = 0;
    int m_nWidth = 0;  // of every frame; 0 while there are none
    int m_nHeight = 0;
    QStringList m_frames; // play order
    QString m_strName;    // "ANI%03d", maybe followed by the user's text
};

class CAnimationTable : public CObject {
    VQ_DECLARE_SERIAL(CAnimationTable)
public:
    // The highest animation identifier.
    static constexpr int kHighestId = 999;

    CAnimationTable() = default;
    ~CAnimationTable() override;
    CAnimationTable(const CAnimationTable&) = delete;
    CAnimationTable& operator=(const CAnimationTable&) = delete;

    void SetHost(CResourceHost* host) { m_pHost = host; }

    // A new animation "ANI%03d" with its folder; its identifier, or -1 when
    // none is left or the folder cannot be made.
    int CreateAnimation();
    // Removes the animation, its identifier and its folder; 1 when done.
    int DeleteAnimation(const QString& name);
    // The package whose name has the same six-character key, or null.
    CAniPackage* FindAnimation(const QString& name) const;
    const QList<CAniPackage*>& GetList() const { return m_list; }
    // Deletes every package and resets the identifiers.
    void RemoveAll();
    // Builds every animation, each followed by the line name + "   OK", or
    // "ERROR:Failed!" + name when it could not be built; true when all were.
    bool CompileAll();

    // The packages, then the identifier allocator; no gates.
    void Serialize(CArchive& ar) override;

private:
    CSequenceFactory m_idFactory;
    QList<CAniPackage*> m_list;
    CResourceHost* m_pHost = nullptr;
};

// A list of texts in an archive: its count, then each text.
void SerializeStringList(CArchive& ar, QStringList& list);
