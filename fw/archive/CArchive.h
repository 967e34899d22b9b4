#pragma once
// The binary archive of the project file, the page files and the other
// archives of a project, byte for byte as the original program wrote them.
//
// Format (all integers little-endian):
//  - String: Unicode strings start with 0xFF and the word 0xFFFE; then the
//    length in characters: one byte below 0xFF, else 0xFF and a word below
//    0xFFFE, else 0xFF, 0xFFFF and a 32-bit length; then UTF-16LE units.
//    Older files hold single-byte strings: the same length forms without the
//    0xFFFE marker, then bytes in the archive's code page.
//  - Count: a word, or 0xFFFF followed by a 32-bit count.
//  - Object: a word tag. 0x0000 null; 0xFFFF a new class (word schema, word
//    name length, the name's bytes) followed by the object's fields;
//    0x8000|n a class seen before with index n, followed by the fields;
//    n below 0x7FFF a reference to the object with index n; 0x7FFF a 32-bit
//    tag follows (0x80000000|n for a class) for indices of 0x7FFF and more.
//    Classes and objects share one index counter per archive, from 1: a new
//    class takes the next index, then the object takes the next one before
//    its fields are written.
//
// A loading archive never throws and never crashes on damaged input: the
// first problem puts it into the error state, with a message that names what
// was wrong and where; from then on every read gives zeros and empty values,
// and no read allocates more than the bytes left in the file could fill.
#include "fw/archive/CObject.h"
#include "fw/base/Geometry.h"
#include "fw/base/LayerText.h"
#include "fw/text/CodePage.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>
#include <type_traits>
#include <utility>

class CArchive {
public:
    enum Mode { store, load };

    // A storing archive that collects the bytes it is given.
    explicit CArchive(int version = 0);
    // A loading archive over the bytes of a file; `version` is the version
    // stamp of that file, which every Serialize gates its fields on.
    CArchive(const QByteArray& data, int version);

    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsLoading() const { return m_mode == load; }
    bool IsStoring() const { return m_mode == store; }

    // The version stamp of the file read or written.
    int GetVersion() const { return m_version; }
    void SetVersion(int version) { m_version = version; }

    // Code page of single-byte strings of older files.
    int GetCodePage() const { return m_codePage; }
    void SetCodePage(int codePage) { m_codePage = codePage; }

    // The bytes written so far (storing).
    const QByteArray& Data() const { return m_data; }
    // Read position (loading) or size written (storing).
    qint64 Position() const { return m_pos; }
    qint64 BytesLeft() const { return IsLoading() ? m_data.size() - m_pos : 0; }
    bool AtEnd() const { return BytesLeft() <= 0; }

    // Error state of a loading archive.
    bool IsOk() const { return m_error.isEmpty(); }
    bool HasError() const { return !m_error.isEmpty(); }
    const QString& ErrorString() const { return m_error; }
    // Puts the archive into the error state (the first message is kept);
    // Serialize code calls it for values that are well-formed but invalid.
    void SetError(const QString& message);
    // What was read over without harm (a loading archive goes on): each a
    // message naming what and where.
    void AddWarning(const QString& message) { m_warnings.append(message); }
    const QStringList& Warnings() const { return m_warnings; }

    // Raw bytes.
    void Write(const void* data, qint64 size);
    // Fills `size` bytes; false (and zeros) when the file ends first.
    bool Read(void* data, qint64 size);

    // Plain values.
    void WriteInt8(uint8_t v) { Write(&v, 1); }
    void WriteInt16(uint16_t v);
    void WriteInt32(uint32_t v);
    void WriteInt64(uint64_t v);
    void WriteFloat(float v);
    void WriteDouble(double v);
    void WriteRect(const CRect& r);
    uint8_t ReadInt8();
    uint16_t ReadInt16();
    uint32_t ReadInt32();
    uint64_t ReadInt64();
    float ReadFloat();
    double ReadDouble();
    CRect ReadRect();

    // Strings (always written as Unicode).
    void WriteString(const QString& s);
    QString ReadString();

    // Counts. ReadCount fails when the count could not be filled by the bytes
    // left in the file at `minBytesPerItem` bytes each.
    void WriteCount(quint64 count);
    quint32 ReadCount(qint64 minBytesPerItem = 1);

    // Objects. ReadObject gives a new object that the caller owns, or nullptr
    // for a null tag or an error; a class that is not registered, a schema
    // other than the class's, an index out of range and a reference to an
    // object read before (archives of this program never share objects) are
    // errors. With `expected` set, an object of another class is an error.
    void WriteObject(const CObject* object);
    CObject* ReadObject(const CRuntimeClass* expected = nullptr);
    // Loading: the only classes whose objects the file may hold. A file that
    // names another class is in error before any object of it is made, so
    // that reading it never runs the code of a class it has no business
    // holding. Empty (the default): every registered class.
    void SetAcceptedClasses(QList<const CRuntimeClass*> classes) { m_acceptedClasses = std::move(classes); }

    template <class T>
    T* ReadObjectAs()
    {
        return static_cast<T*>(ReadObject(VQ_RUNTIME_CLASS(T)));
    }

    // Stream forms for the plain values.
    CArchive& operator<<(int32_t v) { WriteInt32(static_cast<uint32_t>(v)); return *this; }
    CArchive& operator<<(uint32_t v) { WriteInt32(v); return *this; }
    CArchive& operator<<(int16_t v) { WriteInt16(static_cast<uint16_t>(v)); return *this; }
    CArchive& operator<<(uint16_t v) { WriteInt16(v); return *this; }
    CArchive& operator<<(uint8_t v) { WriteInt8(v); return *this; }
    CArchive& operator<<(int64_t v) { WriteInt64(static_cast<uint64_t>(v)); return *this; }
    CArchive& operator<<(uint64_t v) { WriteInt64(v); return *this; }
    CArchive& operator<<(float v) { WriteFloat(v); return *this; }
    CArchive& operator<<(double v) { WriteDouble(v); return *this; }
    CArchive& operator<<(const CRect& v) { WriteRect(v); return *this; }
    CArchive& operator<<(const QString& v) { WriteString(v); return *this; }

    CArchive& operator>>(int32_t& v) { v = static_cast<int32_t>(ReadInt32()); return *this; }
    CArchive& operator>>(uint32_t& v) { v = ReadInt32(); return *this; }
    CArchive& operator>>(int16_t& v) { v = static_cast<int16_t>(ReadInt16()); return *this; }
    CArchive& operator>>(uint16_t& v) { v = ReadInt16(); return *this; }
    CArchive& operator>>(uint8_t& v) { v = ReadInt8(); return *this; }
    CArchive& operator>>(int64_t& v) { v = static_cast<int64_t>(ReadInt64()); return *this; }
    CArchive& operator>>(uint64_t& v) { v = ReadInt64(); return *this; }
    CArchive& operator>>(float& v) { v = ReadFloat(); return *this; }
    CArchive& operator>>(double& v) { v = ReadDouble(); return *this; }
    CArchive& operator>>(CRect& v) { v = ReadRect(); return *this; }
    CArchive& operator>>(QString& v) { v = ReadString(); return *this; }

    // Writes when storing, reads when loading.
    template <class T>
    void Exchange(T& value)
    {
        if (IsStoring())
            *this << value;
        else
            *this >> value;
    }

private:
    bool need(qint64 size, fw::LayerText what);
    quint32 readLength();
    void writeClass(const CRuntimeClass* cls);

    Mode m_mode;
    int m_version;
    int m_codePage = fw::kAnsiCodePage;
    QByteArray m_data;
    qint64 m_pos = 0;
    QString m_error;
    QStringList m_warnings;

    // One index sequence for classes and objects, starting at 1.
    quint32 m_nextIndex = 1;
    QHash<const CRuntimeClass*, quint32> m_storedClasses;
    QHash<const CObject*, quint32> m_storedObjects;
    // Loading: index -> class (objects are entered as nullptr, since the
    // archives of this program never refer back to an object).
    QVector<const CRuntimeClass*> m_loadedClasses;
    QVector<bool> m_loadedIsClass;
    QList<const CRuntimeClass*> m_acceptedClasses;
    int m_depth = 0;
};

// An owning list of archive objects: its count, then each object.
// Storing writes every entry; loading appends what it read, deletes a
// partly read object on error, and refuses null entries.
template <class T>
void SerializeObjectList(CArchive& ar, QList<T*>& list)
{
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<quint64>(list.size()));
        for (T* item : list)
            ar.WriteObject(item);
        return;
    }
    // Every object starts with at least a two-byte tag.
    const quint32 count = ar.ReadCount(2);
    for (quint32 i = 0; i < count && ar.IsOk(); ++i) {
        T* item = ar.ReadObjectAs<T>();
        if (!item) {
            if (ar.IsOk())
                ar.SetError(fw::TextOf(fw::LayerText::ArchiveEmptyEntry,
                                       {QString::number(i), QString::fromLatin1(T::s_runtimeClass.m_lpszClassName)}));
            break;
        }
        list.append(item);
    }
}

// A growable array of 32-bit values: its count, then the values.
void SerializeDWordArray(CArchive& ar, QList<quint32>& values);
