#include "platform/metadata/internal/xmp_segment.h"

#include "platform/metadata/internal/image_access.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace meta::internal {
namespace {

constexpr unsigned char kApp1 = 0xE1;
const QByteArray kXmpSignature("http://ns.adobe.com/xap/1.0/\0", 29);
const QByteArray kEmptyAbout("rdf:about=\"\"");

// A packet's text, whichever of the encodings XMP allows it is in.
QString packetText(const QByteArray& packet)
{
    const bool bigEndian = packet.startsWith("\xFE\xFF") || packet.startsWith(QByteArray("\0<", 2));
    const bool littleEndian = packet.startsWith("\xFF\xFE") || packet.startsWith(QByteArray("<\0", 2));
    QStringDecoder decoder(bigEndian ? QStringDecoder::Utf16BE : littleEndian ? QStringDecoder::Utf16LE : QStringDecoder::Utf8);
    return decoder(packet);
}

// The toolkit moves an older packet's "uuid:" rdf:about into an
// xmpMM:InstanceID of its own when it reads it, and writes rdf:about=""
// back. The about of such a packet (none of its own InstanceID), so that
// both can be undone; empty for any other packet.
QByteArray uuidAbout(const QByteArray& packet)
{
    const QString text = packetText(packet);
    static const QRegularExpression about(QStringLiteral("\\s(?:rdf:)?about\\s*=\\s*([\"'])(uuid:[A-Za-z0-9-]+)\\1"));
    const QRegularExpressionMatch match = about.match(text);
    if (!match.hasMatch() || text.contains(QLatin1String("InstanceID")))
        return {};
    return match.captured(2).toLatin1();
}

// The packet with its rdf:about set back to `about`, taking the room from
// its padding where there is enough of it.
std::string withAbout(std::string packet, const QByteArray& about)
{
    const std::string empty = kEmptyAbout.toStdString();
    const std::string filled = "rdf:about=\"" + about.toStdString() + "\"";
    std::size_t added = 0;
    for (std::size_t at = packet.find(empty); at != std::string::npos; at = packet.find(empty, at + filled.size())) {
        packet.replace(at, empty.size(), filled);
        added += filled.size() - empty.size();
    }
    const std::size_t end = packet.rfind("<?xpacket end");
    if (end == std::string::npos)
        return packet;
    std::size_t padding = end;
    while (padding > 0 && (packet[padding - 1] == ' ' || packet[padding - 1] == '\n'))
        --padding;
    // Keep a line break before the end.
    if (end - padding > added + 1)
        packet.erase(end - 1 - added, added);
    return packet;
}

std::string encoded(const Exiv2::XmpData& xmp, uint16_t flags, uint32_t padding)
{
    std::string packet;
    if (Exiv2::XmpParser::encode(packet, xmp, flags, padding) != 0)
        return {};
    return packet;
}

} // namespace

WriteResult editJpegXmp(plat::JpegHeadEditor& head, const QString& path, const XmpEdit& edit)
{
    const std::vector<plat::JpegSegment>& segments = head.segments();
    std::size_t index = 0;
    while (index < segments.size()
           && !(segments[index].marker == kApp1 && head.payload(index).startsWith(kXmpSignature)))
        ++index;
    if (index == segments.size())
        return {};
    const QByteArray old = head.payload(index).mid(kXmpSignature.size());

    Exiv2::XmpData xmp;
    if (Exiv2::XmpParser::decode(xmp, std::string(old.constData(), std::size_t(old.size()))) != 0) {
        debugLine(QStringLiteral("metadata: the XMP packet of %1 cannot be read; it is left as it is").arg(path));
        return {};
    }
    const QByteArray about = uuidAbout(old);
    if (!about.isEmpty())
        if (const auto made = xmp.findKey(Exiv2::XmpKey("Xmp.xmpMM.InstanceID")); made != xmp.end())
            xmp.erase(made);
    if (!edit(xmp))
        return {};
    // A packet left without a property says nothing: its segment goes (an
    // empty packet is no valid XMP for readers, and the toolkit writes none).
    if (xmp.empty()) {
        head.remove(index);
        return {};
    }
    // The same size when it fits (the packet's padding takes up the
    // difference), so that nothing after it moves; else what it needs.
    const uint16_t flags = Exiv2::XmpParser::useCompactFormat;
    std::string packet = encoded(xmp, flags | Exiv2::XmpParser::exactPacketLength, uint32_t(old.size()));
    if (packet.empty() || qsizetype(packet.size()) != old.size())
        packet = encoded(xmp, flags, 0);
    if (packet.empty())
        return failure(WriteStatus::Damaged, QStringLiteral("the XMP packet of %1 cannot be written again").arg(path));
    if (!about.isEmpty())
        packet = withAbout(packet, about);
    if (!head.replacePayload(index, kXmpSignature + QByteArray(packet.data(), qsizetype(packet.size()))))
        return failure(WriteStatus::BadValue,
                       QStringLiteral("the XMP packet of %1 would not fit in its segment").arg(path));
    return {};
}

} // namespace meta::internal
