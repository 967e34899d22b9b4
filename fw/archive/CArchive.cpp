/*
 * Turns values, strings, counts and objects into little-endian bytes in m_data and back. Storing
 * appends at the end and sets m_pos to the new size; loading tests a read against the bytes left
 * before it moves m_pos. WriteObject and ReadObject call the object's Serialize, which calls back
 * into the same archive, so nested objects share its buffer, index counter and error state. Both
 * directions must give out indices in the same order, or later class tags resolve to the wrong
 * entry.
 */
#include "fw/archive/CArchive.h"

#include <cstring>

namespace {

constexpr uint16_t kNullTag = 0x0000;
constexpr uint16_t kNewClassTag = 0xFFFF;
constexpr uint16_t kClassTag = 0x8000;
// An index of this value would look like the escape word itself, so the short tag forms end at
// 0x7FFE.
constexpr uint16_t kBigObjectTag = 0x7FFF;
constexpr uint32_t kBigClassTag = 0x80000000u;
constexpr uint16_t kUnicodeMarker = 0xFFFE;

// Class names in archives are short; the original refused 64 and more.
constexpr uint16_t kMaxClassNameLength = 63;
// Deeper nesting than this is no file of this program.
constexpr int kMaxObjectDepth = 64;

// Shifting makes the byte order independent of the host: the 16-bit value 0x1234 gives the bytes
// 34 12.
template <class T>
void putLE(QByteArray& out, T v)
{
    using U = std::make_unsigned_t<T>;
    U u = static_cast<U>(v);
    char bytes[sizeof(U)];
    for (size_t i = 0; i < sizeof(U); ++i) {
        bytes[i] = static_cast<char>(u & 0xFF);
        if constexpr (sizeof(U) > 1)
            u = static_cast<U>(u >> 8);
    }
    out.append(bytes, sizeof(U));
}

// Starts at the highest byte: from 34 12 it makes 0x12, then 0x1234. The caller must have checked
// that sizeof(T) bytes are there.
template <class T>
T getLE(const unsigned char* p)
{
    T v = 0;
    for (size_t i = sizeof(T); i-- > 0;)
        v = static_cast<T>((v << 8) | p[i]);
    return v;
}

} // namespace

CArchive::CArchive(int version) : m_mode(store), m_version(version) {}

CArchive::CArchive(const QByteArray& data, int version) : m_mode(load), m_version(version), m_data(data)
{
    // Index 0 stands for the null object.
    m_loadedClasses.append(nullptr);
    // Both tables now have size 1, equal to m_nextIndex. ReadObject extends all three together, so
    // a table position is the archive's index.
    m_loadedIsClass.append(false);
}

// The error state is nothing but a non-empty m_error, so an empty message leaves the archive
// readable.
void CArchive::SetError(const QString& message)
{
    if (m_error.isEmpty())
        m_error = message;
}

// Only tests and reports; m_pos moves in the caller after success, so a failed read leaves the
// position where it was.
bool CArchive::need(qint64 size, fw::LayerText what)
{
    if (HasError())
        return false;
    if (size < 0 || size > BytesLeft()) {
        SetError(fw::TextOf(fw::LayerText::ArchiveEndsEarly, {fw::TextOf(what), QString::number(m_pos),
                                                               QString::number(size), QString::number(BytesLeft())}));
        return false;
    }
    return true;
}

void CArchive::Write(const void* data, qint64 size)
{
    if (!IsStoring() || size <= 0)
        return;
    m_data.append(static_cast<const char*>(data), size);
    m_pos = m_data.size();
}

bool CArchive::Read(void* data, qint64 size)
{
    if (size <= 0)
        return true;
    // The mode is tested first, so reading from a storing archive gives zeros without setting an
    // error. A short read zeroes the whole buffer and does not hand out the bytes that were left.
    if (!IsLoading() || !need(size, fw::LayerText::ArchiveData)) {
        std::memset(data, 0, static_cast<size_t>(size));
        return false;
    }
    std::memcpy(data, m_data.constData() + m_pos, static_cast<size_t>(size));
    m_pos += size;
    return true;
}

void CArchive::WriteInt16(uint16_t v)
{
    putLE(m_data, v);
    m_pos = m_data.size();
}

void CArchive::WriteInt32(uint32_t v)
{
    putLE(m_data, v);
    m_pos = m_data.size();
}

void CArchive::WriteInt64(uint64_t v)
{
    putLE(m_data, v);
    m_pos = m_data.size();
}

void CArchive::WriteFloat(float v)
{
    uint32_t bits;
    // Copies the bit pattern, not the numeric value, so that it goes through the integer path
    // unchanged.
    std::memcpy(&bits, &v, sizeof bits);
    WriteInt32(bits);
}

void CArchive::WriteDouble(double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    WriteInt64(bits);
}

void CArchive::WriteRect(const CRect& r)
{
    WriteInt32(static_cast<uint32_t>(r.left));
    WriteInt32(static_cast<uint32_t>(r.top));
    WriteInt32(static_cast<uint32_t>(r.right));
    WriteInt32(static_cast<uint32_t>(r.bottom));
}

uint8_t CArchive::ReadInt8()
{
    if (!need(1, fw::LayerText::ArchiveByte))
        return 0;
    return static_cast<uint8_t>(m_data.at(m_pos++));
}

uint16_t CArchive::ReadInt16()
{
    if (!need(2, fw::LayerText::Archive16BitValue))
        return 0;
    const auto v = getLE<uint16_t>(reinterpret_cast<const unsigned char*>(m_data.constData() + m_pos));
    m_pos += 2;
    return v;
}

uint32_t CArchive::ReadInt32()
{
    if (!need(4, fw::LayerText::Archive32BitValue))
        return 0;
    const auto v = getLE<uint32_t>(reinterpret_cast<const unsigned char*>(m_data.constData() + m_pos));
    m_pos += 4;
    return v;
}

uint64_t CArchive::ReadInt64()
{
    if (!need(8, fw::LayerText::Archive64BitValue))
        return 0;
    const auto v = getLE<uint64_t>(reinterpret_cast<const unsigned char*>(m_data.constData() + m_pos));
    m_pos += 8;
    return v;
}

float CArchive::ReadFloat()
{
    const uint32_t bits = ReadInt32();
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

double CArchive::ReadDouble()
{
    const uint64_t bits = ReadInt64();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

CRect CArchive::ReadRect()
{
    // The order must match WriteRect. With 10 bytes left, left and top are read, right fails with
    // 2 bytes remaining, and right and bottom become 0.
    CRect r;
    r.left = static_cast<int32_t>(ReadInt32());
    r.top = static_cast<int32_t>(ReadInt32());
    r.right = static_cast<int32_t>(ReadInt32());
    r.bottom = static_cast<int32_t>(ReadInt32());
    return r;
}

// The length counts UTF-16 units, so a surrogate pair counts as two. "Ab" becomes FF FE FF 02 41
// 00 62 00; for 300 units the length part is FF 2C 01.
void CArchive::WriteString(const QString& s)
{
    const auto length = static_cast<quint64>(s.size());
    WriteInt8(0xFF);
    WriteInt16(kUnicodeMarker);
    if (length < 0xFF) {
        WriteInt8(static_cast<uint8_t>(length));
    } else if (length < 0xFFFE) {
        WriteInt8(0xFF);
        WriteInt16(static_cast<uint16_t>(length));
    } else {
        // A length of exactly 0xFFFE also takes this form, so that a length word never equals the
        // Unicode marker.
        WriteInt8(0xFF);
        WriteInt16(0xFFFF);
        WriteInt32(static_cast<uint32_t>(length));
    }
    for (QChar c : s)
        WriteInt16(c.unicode());
}

QString CArchive::ReadString()
{
    if (HasError())
        return {};
    const qint64 start = m_pos;
    bool unicode = false;
    // Each escape value replaces length with the next wider field, until one holds a real length.
    // A failed read gives 0, which ends the widening.
    quint64 length = ReadInt8();
    if (length == 0xFF) {
        length = ReadInt16();
        if (length == kUnicodeMarker) {
            unicode = true;
            length = ReadInt8();
            if (length == 0xFF)
                length = ReadInt16();
        }
        // Reached with a length word from either kind of string, so the 32-bit and 64-bit forms
        // are shared.
        if (length == 0xFFFF) {
            length = ReadInt32();
            if (length == 0xFFFFFFFFu)
                length = ReadInt64();
        }
    }
    if (HasError())
        return {};
    const quint64 bytes = unicode ? length * 2 : length;
    // Doubling can wrap: a length of 2^63 would give 0 bytes. Comparing length itself as well
    // catches that before anything is allocated.
    if (length > static_cast<quint64>(BytesLeft()) || bytes > static_cast<quint64>(BytesLeft())) {
        SetError(fw::TextOf(fw::LayerText::ArchiveTextTooLong,
                            {QString::number(start), QString::number(length), QString::number(BytesLeft())}));
        return {};
    }
    const auto* p = reinterpret_cast<const unsigned char*>(m_data.constData() + m_pos);
    m_pos += static_cast<qint64>(bytes);
    if (unicode) {
        // The characters need no initial value because the loop sets each of them.
        QString s(static_cast<qsizetype>(length), Qt::Uninitialized);
        for (quint64 i = 0; i < length; ++i)
            s[static_cast<qsizetype>(i)] = QChar(getLE<uint16_t>(p + 2 * i));
        return s;
    }
    return fw::DecodeCodePage(QByteArray(reinterpret_cast<const char*>(p), static_cast<qsizetype>(bytes)), m_codePage);
}

void CArchive::WriteCount(quint64 count)
{
    // 65534 is written as FE FF, while 65535 needs the long form FF FF FF FF 00 00, since its word
    // is the escape.
    if (count < 0xFFFF) {
        WriteInt16(static_cast<uint16_t>(count));
    } else {
        WriteInt16(0xFFFF);
        WriteInt32(static_cast<uint32_t>(count));
    }
}

quint32 CArchive::ReadCount(qint64 minBytesPerItem)
{
    if (HasError())
        return 0;
    const qint64 start = m_pos;
    quint64 count = ReadInt16();
    if (count == 0xFFFF) {
        count = ReadInt32();
        if (count == 0xFFFFFFFFu)
            count = ReadInt64();
    }
    if (HasError())
        return 0;
    // Keeps the division below from dividing by zero or by a negative size.
    if (minBytesPerItem < 1)
        minBytesPerItem = 1;
    // Dividing the bytes left avoids the overflow that multiplying the count could cause. With 10
    // bytes left and 4 for each item, 2 items pass and 3 are refused. A minimum above the real
    // item size would refuse valid files.
    if (count > static_cast<quint64>(BytesLeft() / minBytesPerItem)) {
        SetError(fw::TextOf(fw::LayerText::ArchiveCountTooLarge,
                            {QString::number(count), QString::number(start), QString::number(BytesLeft())}));
        return 0;
    }
    return static_cast<quint32>(count);
}

void CArchive::writeClass(const CRuntimeClass* cls)
{
    const auto known = m_storedClasses.constFind(cls);
    if (known != m_storedClasses.constEnd()) {
        const quint32 index = *known;
        if (index < kBigObjectTag) {
            // Index 5 gives the tag 0x8005.
            WriteInt16(static_cast<uint16_t>(kClassTag | index));
        } else {
            WriteInt16(kBigObjectTag);
            WriteInt32(kBigClassTag | index);
        }
        return;
    }
    const QByteArray name(cls->m_lpszClassName);
    WriteInt16(kNewClassTag);
    WriteInt16(cls->m_wSchema);
    WriteInt16(static_cast<uint16_t>(name.size()));
    Write(name.constData(), name.size());
    // In a fresh archive the first class gets index 1 and its object 2. A second object of that
    // class is written with tag 0x8001 and gets index 3.
    m_storedClasses.insert(cls, m_nextIndex++);
}

void CArchive::WriteObject(const CObject* object)
{
    if (!IsStoring())
        return;
    if (!object) {
        WriteInt16(kNullTag);
        return;
    }
    // Objects are recognised by address, so they must stay alive while the archive is being
    // written. ReadObject refuses the reference written here, so an object may be stored only once
    // in a file it is to load.
    const auto known = m_storedObjects.constFind(object);
    if (known != m_storedObjects.constEnd()) {
        const quint32 index = *known;
        if (index < kBigObjectTag) {
            WriteInt16(static_cast<uint16_t>(index));
        } else {
            WriteInt16(kBigObjectTag);
            WriteInt32(index);
        }
        return;
    }
    writeClass(object->GetRuntimeClass());
    // Entered before Serialize, so that nested classes and objects get later indices and an object
    // that reaches itself again is written as a reference instead of recursing without end.
    m_storedObjects.insert(object, m_nextIndex++);
    // Serialize is one non-const method for both directions, hence the cast.
    const_cast<CObject*>(object)->Serialize(*this);
}

CObject* CArchive::ReadObject(const CRuntimeClass* expected)
{
    if (!IsLoading() || HasError())
        return nullptr;
    const qint64 start = m_pos;
    const uint16_t wordTag = ReadInt16();
    if (HasError())
        return nullptr;

    const CRuntimeClass* cls = nullptr;
    if (wordTag == kNewClassTag) {
        const uint16_t schema = ReadInt16();
        const uint16_t nameLength = ReadInt16();
        if (HasError())
            return nullptr;
        // Checked before the name's buffer is made and read.
        if (nameLength == 0 || nameLength > kMaxClassNameLength) {
            SetError(fw::TextOf(fw::LayerText::ArchiveClassNameInvalid,
                                {QString::number(nameLength), QString::number(start)}));
            return nullptr;
        }
        QByteArray name(nameLength, '\0');
        if (!Read(name.data(), nameLength))
            return nullptr;
        cls = CRuntimeClass::FromName(name);
        if (!cls) {
            SetError(fw::TextOf(fw::LayerText::ArchiveUnknownClass, {QString::fromLatin1(name), QString::number(start)}));
            return nullptr;
        }
        if (!m_acceptedClasses.isEmpty() && !m_acceptedClasses.contains(cls)) {
            SetError(fw::TextOf(fw::LayerText::ArchiveClassNotHeld, {QString::fromLatin1(name), QString::number(start)}));
            return nullptr;
        }
        if (cls->m_wSchema != schema) {
            SetError(fw::TextOf(fw::LayerText::ArchiveSchema, {QString::fromLatin1(name), QString::number(start),
                                                               QString::number(schema),
                                                               QString::number(cls->m_wSchema)}));
            return nullptr;
        }
        // The class takes its index before the object does, as in WriteObject.
        m_loadedClasses.append(cls);
        m_loadedIsClass.append(true);
        m_nextIndex++;
    } else {
        // Brings both tag forms to the 32-bit layout: the word 0x8005 becomes 0x80000005, and
        // 0x0003 stays 3.
        quint32 tag;
        if (wordTag == kBigObjectTag)
            tag = ReadInt32();
        else
            tag = (static_cast<quint32>(wordTag & kClassTag) << 16) | (wordTag & ~kClassTag & 0xFFFF);
        if (HasError())
            return nullptr;
        if (!(tag & kBigClassTag)) {
            // A null object is no error, so callers must ask HasError() to tell it from a failure.
            if (tag == kNullTag)
                return nullptr;
            SetError(fw::TextOf(fw::LayerText::ArchiveSharedObject, {QString::number(start), QString::number(tag)}));
            return nullptr;
        }
        const quint32 index = tag & ~kBigClassTag;
        // After one class and its object the tables hold null, class, object: index 1 is accepted,
        // 2 names an object and 3 lies past the end.
        if (index == 0 || index >= static_cast<quint32>(m_loadedClasses.size()) || !m_loadedIsClass.at(index)) {
            SetError(fw::TextOf(fw::LayerText::ArchiveClassIndex, {QString::number(index), QString::number(start)}));
            return nullptr;
        }
        cls = m_loadedClasses.at(index);
    }

    // Compares for the same class, so a derived class is refused too. ReadObjectAs relies on this
    // for its static_cast.
    if (expected && cls != expected) {
        SetError(fw::TextOf(fw::LayerText::ArchiveWrongClass, {QString::fromLatin1(cls->m_lpszClassName),
                                                                QString::number(start),
                                                                QString::fromLatin1(expected->m_lpszClassName)}));
        return nullptr;
    }
    // m_depth counts the Serialize calls under way, so 64 nested objects are read and the 65th is
    // refused. This bounds the recursion on the stack.
    if (m_depth >= kMaxObjectDepth) {
        SetError(fw::TextOf(fw::LayerText::ArchiveTooDeep, {QString::number(start)}));
        return nullptr;
    }

    CObject* object = cls->CreateObject();
    if (!object) {
        SetError(fw::TextOf(fw::LayerText::ArchiveCannotCreate, {QString::fromLatin1(cls->m_lpszClassName)}));
        return nullptr;
    }
    // Takes the index before the fields are read, so that class tags inside them resolve as they
    // were written.
    m_loadedClasses.append(nullptr);
    m_loadedIsClass.append(false);
    m_nextIndex++;
    ++m_depth;
    object->Serialize(*this);
    --m_depth;
    // An error in a nested object also ends here, level by level, so no caller gets a partly read
    // object. Destructors must therefore cope with fields that were never filled.
    if (HasError()) {
        delete object;
        return nullptr;
    }
    return object;
}

void SerializeDWordArray(CArchive& ar, QList<quint32>& values)
{
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<quint64>(values.size()));
        for (quint32 v : values)
            ar.WriteInt32(v);
        return;
    }
    values.clear();
    // A refused count gives 0 and leaves the list empty. Four bytes for each item keep the
    // reservation within what the file can fill.
    const quint32 count = ar.ReadCount(4);
    values.reserve(count);
    for (quint32 i = 0; i < count && ar.IsOk(); ++i)
        values.append(ar.ReadInt32());
    if (ar.HasError())
        values.clear();
}
