#include "platform/metadata/iptc.h"

#include "platform/metadata/internal/iim.h"
#include "platform/metadata/internal/image_access.h"
#include "platform/metadata/internal/photoshop_irb.h"
#include "platform/metadata/internal/text_codec.h"
#include "platform/metadata/internal/xmp_segment.h"

#include <QCryptographicHash>

#include <algorithm>
#include <vector>

namespace meta {
namespace {

using namespace internal;

constexpr uint16_t kRecord = Exiv2::IptcDataSets::application2;
constexpr uint16_t kEnvelope = Exiv2::IptcDataSets::envelope;
const QByteArray kUtf8Mark("\x1B%G");

QByteArray bytesOf(const Exiv2::Iptcdatum& datum)
{
    const long size = datum.size();
    if (size <= 0)
        return {};
    QByteArray bytes(size, Qt::Uninitialized);
    datum.copy(reinterpret_cast<Exiv2::byte*>(bytes.data()), Exiv2::bigEndian);
    return bytes;
}

bool markedUtf8(const Exiv2::IptcData& iptc)
{
    const auto it = iptc.findId(Exiv2::IptcDataSets::CharacterSet, kEnvelope);
    return it != iptc.end() && bytesOf(*it) == kUtf8Mark;
}

bool isText(uint16_t dataset)
{
    return Exiv2::IptcDataSets::dataSetType(dataset, kRecord) == Exiv2::string;
}

QString decodedText(const Exiv2::Iptcdatum& datum, bool utf8)
{
    if (datum.typeId() != Exiv2::string)
        return QString::fromStdString(datum.toString());
    const QByteArray bytes = bytesOf(datum);
    // A file marked UTF-8 may still hold a text another program added in its own code page.
    if (utf8 && isValidUtf8(bytes))
        return QString::fromUtf8(bytes);
    return decodeLegacyText(bytes);
}

void addText(Exiv2::IptcData& iptc, uint16_t dataset, uint16_t record, const QByteArray& utf8)
{
    Exiv2::StringValue value(std::string(utf8.constData(), std::size_t(utf8.size())));
    iptc.add(Exiv2::IptcKey(dataset, record), &value);
}

// The XMP property mirroring a dataset, and how it holds its values.
enum class XmpForm { Text, LangAlt, Bag, Seq };
struct XmpMirror {
    int dataset;
    const char* key;
    XmpForm form;
};
constexpr XmpMirror kMirrors[] = {
    {iptc::ObjectName, "Xmp.dc.title", XmpForm::LangAlt},
    {iptc::Caption, "Xmp.dc.description", XmpForm::LangAlt},
    {iptc::CopyrightNotice, "Xmp.dc.rights", XmpForm::LangAlt},
    {iptc::ByLine, "Xmp.dc.creator", XmpForm::Seq},
    {iptc::Keywords, "Xmp.dc.subject", XmpForm::Bag},
    {iptc::ByLineTitle, "Xmp.photoshop.AuthorsPosition", XmpForm::Text},
    {iptc::City, "Xmp.photoshop.City", XmpForm::Text},
    {iptc::ProvinceState, "Xmp.photoshop.State", XmpForm::Text},
    {iptc::CountryName, "Xmp.photoshop.Country", XmpForm::Text},
};

// Whether a mirror the packet lacks is added, or only the ones it has follow.
enum class Missing { Left, Added };

// A new mirror property holding `values`.
void addMirror(Exiv2::XmpData& xmp, const Exiv2::XmpKey& key, XmpForm form, const QStringList& values)
{
    switch (form) {
    case XmpForm::LangAlt: {
        Exiv2::LangAltValue value;
        value.value_["x-default"] = values.join(QLatin1Char(' ')).toStdString();
        xmp.add(key, &value);
        return;
    }
    case XmpForm::Bag:
    case XmpForm::Seq: {
        Exiv2::XmpArrayValue value(form == XmpForm::Bag ? Exiv2::xmpBag : Exiv2::xmpSeq);
        for (const QString& v : values)
            value.read(v.toStdString());
        xmp.add(key, &value);
        return;
    }
    case XmpForm::Text: {
        const Exiv2::XmpTextValue value(values.join(QLatin1Char(' ')).toStdString());
        xmp.add(key, &value);
        return;
    }
    }
}

// Updates the XMP property mirroring dataset when the file already has it
// (or adds it, with Missing::Added); true when the XMP changed.
bool mirrorIntoXmp(Exiv2::XmpData& xmp, int dataset, const QStringList& values, Missing missing)
{
    for (const XmpMirror& mirror : kMirrors) {
        if (mirror.dataset != dataset)
            continue;
        const Exiv2::XmpKey key(mirror.key);
        const auto it = xmp.findKey(key);
        if (it == xmp.end()) {
            if (missing == Missing::Left || values.isEmpty())
                return false;
            addMirror(xmp, key, mirror.form, values);
            return true;
        }
        if (values.isEmpty()) {
            xmp.erase(it);
            return true;
        }
        switch (mirror.form) {
        case XmpForm::LangAlt: {
            Exiv2::LangAltValue value;
            if (const auto* old = dynamic_cast<const Exiv2::LangAltValue*>(&it->value()))
                value.value_ = old->value_;
            const std::string text = values.join(QLatin1Char(' ')).toStdString();
            const auto current = value.value_.find("x-default");
            if (current != value.value_.end() && current->second == text && it->typeId() == Exiv2::langAlt)
                return false;
            value.value_["x-default"] = text;
            it->setValue(&value);
            break;
        }
        case XmpForm::Bag:
        case XmpForm::Seq: {
            const Exiv2::TypeId type = mirror.form == XmpForm::Bag ? Exiv2::xmpBag : Exiv2::xmpSeq;
            Exiv2::XmpArrayValue value(type);
            for (const QString& v : values)
                value.read(v.toStdString());
            bool same = it->typeId() == type && it->count() == value.count();
            for (long i = 0; same && i < value.count(); ++i)
                same = it->toString(i) == value.toString(i);
            if (same)
                return false;
            it->setValue(&value);
            break;
        }
        case XmpForm::Text: {
            const Exiv2::XmpTextValue value(values.join(QLatin1Char(' ')).toStdString());
            if (it->typeId() == Exiv2::xmpText && it->toString() == value.toString())
                return false;
            it->setValue(&value);
            break;
        }
        }
        return true;
    }
    return false;
}

bool mirrorAllIntoXmp(Exiv2::XmpData& xmp, const IptcValues& changes, Missing missing = Missing::Left)
{
    bool changed = false;
    for (auto it = changes.constBegin(); it != changes.constEnd(); ++it) {
        QStringList written = it.value();
        written.removeAll(QString());
        changed = mirrorIntoXmp(xmp, it.key(), written, missing) || changed;
    }
    return changed;
}

// Each dataset's key and bytes, in order: what a rewrite would change.
std::vector<std::pair<std::string, QByteArray>> contentOf(const Exiv2::IptcData& iptc)
{
    std::vector<std::pair<std::string, QByteArray>> content;
    for (const Exiv2::Iptcdatum& datum : iptc)
        content.emplace_back(datum.key(), bytesOf(datum));
    return content;
}

WriteResult checkChanges(const IptcValues& changes)
{
    for (auto it = changes.constBegin(); it != changes.constEnd(); ++it) {
        const int dataset = it.key();
        if (dataset < 1 || dataset > 255 || !isText(uint16_t(dataset)))
            return failure(WriteStatus::BadValue, QStringLiteral("IPTC dataset 2:%1 holds no text").arg(dataset));
        qsizetype written = 0;
        for (const QString& value : it.value()) {
            if (value.isEmpty())
                continue;
            ++written;
            if (value.toUtf8().size() > kLongestIptcValue)
                return failure(WriteStatus::BadValue, QStringLiteral("IPTC dataset 2:%1 is longer than %2 bytes")
                                                          .arg(dataset)
                                                          .arg(kLongestIptcValue));
        }
        if (written > 1 && !Exiv2::IptcDataSets::dataSetRepeatable(uint16_t(dataset), kRecord))
            return failure(WriteStatus::BadValue, QStringLiteral("IPTC dataset 2:%1 cannot repeat").arg(dataset));
    }
    return {};
}

QByteArray md5(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
}

// A JPEG's IPTC is written here dataset by dataset, not by Exiv2: Exiv2
// rebuilds every block it writes from what it understood of it, which moves
// maker notes away from the offsets they use, drops what it does not know,
// gives times without a zone "+00:00" and rewrites malformed datasets and
// code pages nobody asked to change. Here only the datasets asked for change
// (with the character set mark when a text needs it), the Photoshop digest
// that covers them, and the XMP properties that mirror them; every other
// segment and resource keeps its bytes. Inside a Session.
WriteResult writeJpegIptc(plat::JpegHeadEditor& head, const QString& path, const IptcValues& changes)
{
    const JpegIrb irb = jpegIrb(head);
    qsizetype parsedEnd = 0;
    const std::vector<IrbResource> resources = parseIrb(irb.stream, &parsedEnd);
    // The first IPTC resource, the one readers take.
    const auto iptc = std::find_if(resources.begin(), resources.end(), [](const IrbResource& r) { return r.is(kIrbIptc); });
    const QByteArray old = iptc != resources.end() ? irb.stream.mid(iptc->dataStart, iptc->dataSize) : QByteArray();
    const QByteArray fresh = editedIim(old, changes);
    bool digestFollows = false;
    if (fresh != old) {
        QByteArray stream = iptc != resources.end()
                                ? withResourceData(irb.stream, *iptc, fresh)
                                : irb.stream.left(parsedEnd) + irbResource(kIrbIptc, fresh) + irb.stream.mid(parsedEnd);
        // A digest that matched the old block is made to match the new one. One
        // that did not is left so: it tells Photoshop the block was changed by a
        // program that did not bring the XMP along, which is still true.
        const auto digest = std::find_if(resources.begin(), resources.end(),
                                         [](const IrbResource& r) { return r.is(kIrbIptcDigest) && r.dataSize == 16; });
        if (digest != resources.end() && irb.stream.mid(digest->dataStart, 16) == md5(old)) {
            const bool moved = iptc != resources.end() && digest->start > iptc->start;
            const qsizetype at = digest->dataStart + (moved ? stream.size() - irb.stream.size() : 0);
            stream.replace(at, 16, md5(fresh));
            digestFollows = true;
        }
        replaceJpegIrb(head, irb, stream);
    }
    // A current digest tells readers that the XMP already holds what the IPTC
    // says, and they then take the XMP alone: a typed field whose mirror the
    // packet lacks gets one, or it would be hidden from them. Without a
    // current digest, readers compare both, and only the mirrors the photo
    // has follow.
    const Missing missing = digestFollows ? Missing::Added : Missing::Left;
    return editJpegXmp(head, path, [&](Exiv2::XmpData& xmp) { return mirrorAllIntoXmp(xmp, changes, missing); });
}

} // namespace

std::optional<IptcValues> readIptc(const QString& path)
{
    return guardedRead(path, "IPTC", [](Exiv2::Image& image) -> std::optional<IptcValues> {
        const Exiv2::IptcData& iptc = image.iptcData();
        const bool utf8 = markedUtf8(iptc);
        IptcValues values;
        for (const Exiv2::Iptcdatum& datum : iptc)
            if (datum.record() == kRecord && datum.tag() != Exiv2::IptcDataSets::RecordVersion)
                values[datum.tag()].append(decodedText(datum, utf8));
        return values;
    });
}

QStringList readIptcDataset(const QString& path, int dataset)
{
    const std::optional<IptcValues> all = readIptc(path);
    return all ? all->value(dataset) : QStringList();
}

WriteResult writeIptc(const QString& path, const IptcValues& changes)
{
    if (WriteResult checked = checkChanges(changes); !checked.ok())
        return checked;
    const WriteResult jpeg = rewriteJpegSegments(path, [&](plat::JpegHeadEditor& head) -> WriteResult {
        const Session session;
        // A photo whose metadata cannot be read is not written: what was
        // written could not be read back either.
        try {
            openBytes(head.original());
        } catch (const std::exception& error) {
            return failure(readFailureStatus(error), QStringLiteral("cannot read the metadata of %1: %2").arg(path, errorText(error)));
        }
        return writeJpegIptc(head, path, changes);
    });
    if (jpeg.status != WriteStatus::UnsupportedFormat)
        return jpeg;
    // TIFF and PNG: Exiv2 writes the whole file.
    return rewriteFile(path, [&](Exiv2::Image& image, WritableKind kind, bool* changed) -> WriteResult {
        if (kind == WritableKind::Jpeg)
            return failure(WriteStatus::UnsupportedFormat, QStringLiteral("%1: the JPEG's head cannot be read").arg(path));
        const Exiv2::IptcData& old = image.iptcData();
        const bool utf8 = markedUtf8(old);
        Exiv2::IptcData fresh;
        // Replaced datasets take the place of their first old value; new ones go last.
        QMap<int, bool> placed;
        auto place = [&](int dataset) {
            if (placed.value(dataset))
                return;
            placed[dataset] = true;
            for (const QString& value : changes.value(dataset))
                if (!value.isEmpty())
                    addText(fresh, uint16_t(dataset), kRecord, value.toUtf8());
        };
        for (const Exiv2::Iptcdatum& datum : old) {
            if (datum.record() == kEnvelope && datum.tag() == Exiv2::IptcDataSets::CharacterSet)
                continue; // set below
            if (datum.record() == kRecord && changes.contains(datum.tag()))
                place(datum.tag());
            else if (datum.record() == kRecord && datum.typeId() == Exiv2::string)
                addText(fresh, datum.tag(), kRecord, decodedText(datum, utf8).toUtf8()); // now UTF-8 like the rest
            else
                fresh.add(datum);
        }
        for (auto it = changes.constBegin(); it != changes.constEnd(); ++it)
            place(it.key());
        bool anyText = false;
        for (const Exiv2::Iptcdatum& datum : fresh)
            anyText = anyText || datum.record() == kRecord;
        if (anyText)
            addText(fresh, Exiv2::IptcDataSets::CharacterSet, kEnvelope, kUtf8Mark);

        const bool xmpChanged = mirrorAllIntoXmp(image.xmpData(), changes);
        if (xmpChanged)
            image.writeXmpFromPacket(false);

        *changed = xmpChanged || contentOf(fresh) != contentOf(old);
        image.setIptcData(fresh);
        return {};
    });
}

WriteResult checkIptc(const IptcValues& changes)
{
    return checkChanges(changes);
}

WriteResult writeIptc(const QString& path, int dataset, const QStringList& values)
{
    return writeIptc(path, IptcValues{{dataset, values}});
}

WriteResult eraseIptc(const QString& path, int dataset)
{
    return writeIptc(path, IptcValues{{dataset, QStringList()}});
}

} // namespace meta
