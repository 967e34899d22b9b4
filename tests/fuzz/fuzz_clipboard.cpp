// Feeds arbitrary bytes to the reader of private clipboard blocks, as
// another program could put them under the editor's format. Any crash,
// overflow or leak is a finding, and so is a block taken whose records or
// files reach past its end, or a name that is no plain file name.
#include "canvas/CClipboardTransfer.h"
#include "fw/files/PlainFileName.h"
#include "page/CPageElement.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 22)
        return 0;
    const QByteArray block(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    ClipboardBlockHeader h;
    if (!CClipboardTransfer::ParseBlock(block, &h))
        return 0;
    if (qint64(h.headerSize) + h.payloadLength > block.size())
        abort();
    std::vector<std::unique_ptr<CPageElement>> elements;
    const bool isElements = CClipboardTransfer::UnpackElementBlock(block, elements);
    if (isElements != (h.kind == CLIP_ELEMENTS))
        abort();
    if (isElements && qint64(h.count) * h.recordSize > h.payloadLength)
        abort();
    for (const auto& e : elements)
        if (e->m_elementName.size() > CClipboardTransfer::kRecordTextChars - 1 || e->m_bSelected)
            abort();
    std::vector<ClipboardFile> files;
    if (CClipboardTransfer::UnpackAnimationBlock(block, files) != (h.kind == CLIP_ANIMATION))
        abort();
    for (const ClipboardFile& f : files)
        if (!fw::IsPlainFileName(f.name))
            abort();
    if ((h.kind >= CLIP_BACKGROUND_IMAGE && h.kind <= CLIP_PAGE) && !fw::IsPlainFileName(h.name))
        abort();
    return 0;
}
