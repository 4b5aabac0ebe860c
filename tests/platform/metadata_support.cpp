/*
 * Looks at files through Exiv2 directly rather than through the engine's readers. Each query
 * helper runs a lambda inside withImage, fills a local result and returns it empty or nullopt when
 * Exiv2 throws. jpegParts splits a JPEG's header segments with plat::jpegHeaderSegments; joined
 * reassembles them, and withBytesEndingTheExifBlock uses both to grow the EXIF segment.
 * CommaLocale switches the C, C++ and Qt locales in its constructor and puts them back in its
 * destructor, so its lifetime bounds the change.
 */
#include "tests/platform/metadata_support.h"

#include "platform/jpeg_segments.h"
#include "platform/metadata/internal/session.h"

#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <clocale>
#include <functional>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

namespace metadata_test {
namespace {

// Runs look on the file's metadata; false when Exiv2 cannot read it.
bool withImage(const QString& path, const std::function<void(Exiv2::Image&)>& look)
{
    try {
        // The Session stays alive across the open, read and lambda call and ends only when this
        // scope closes.
        const meta::internal::Session session;
        auto image = Exiv2::ImageFactory::open(std::string(QFile::encodeName(path).constData()));
        image->readMetadata();
        look(*image);
        return true;
    } catch (const std::exception&) {
        // Any std::exception, including Exiv2's errors and anything the lambda itself throws,
        // becomes a false result.
        return false;
    }
}

} // namespace

QStringList exifKeys(const QString& path)
{
    QStringList keys;
    withImage(path, [&](Exiv2::Image& image) {
        for (const Exiv2::Exifdatum& d : image.exifData())
            keys.append(QString::fromStdString(d.key()));
    });
    // Sorted so that comparisons do not depend on the order Exiv2 lists tags in.
    keys.sort();
    return keys;
}

QStringList xmpKeys(const QString& path)
{
    QStringList keys;
    withImage(path, [&](Exiv2::Image& image) {
        for (const Exiv2::Xmpdatum& d : image.xmpData())
            keys.append(QString::fromStdString(d.key()));
    });
    keys.sort();
    return keys;
}

std::optional<QString> exifValue(const QString& path, const QString& key)
{
    std::optional<QString> value;
    withImage(path, [&](Exiv2::Image& image) {
        // Only the first datum with this key is taken. A key ExifKey cannot parse throws, and
        // withImage turns that into nullopt.
        const auto it = image.exifData().findKey(Exiv2::ExifKey(key.toStdString()));
        if (it != image.exifData().end())
            value = QString::fromStdString(it->value().toString());
    });
    return value;
}

std::optional<QString> xmpValue(const QString& path, const QString& key)
{
    std::optional<QString> value;
    withImage(path, [&](Exiv2::Image& image) {
        const auto it = image.xmpData().findKey(Exiv2::XmpKey(key.toStdString()));
        if (it != image.xmpData().end())
            value = QString::fromStdString(it->value().toString());
    });
    return value;
}

QList<QByteArray> iptcBytes(const QString& path, const QString& key)
{
    QList<QByteArray> values;
    withImage(path, [&](Exiv2::Image& image) {
        for (const Exiv2::Iptcdatum& d : image.iptcData()) {
            // The key is compared as text, so every dataset with that key is collected, repeated
            // ones included, in file order.
            if (QString::fromStdString(d.key()) != key)
                continue;
            // The buffer is sized to the datum first; copy then fills exactly d.size() bytes.
            QByteArray bytes(d.size(), Qt::Uninitialized);
            d.copy(reinterpret_cast<Exiv2::byte*>(bytes.data()), Exiv2::bigEndian);
            values.append(bytes);
        }
    });
    return values;
}

QList<std::pair<QString, QByteArray>> iptcDatasets(const QString& path)
{
    QList<std::pair<QString, QByteArray>> datasets;
    withImage(path, [&](Exiv2::Image& image) {
        for (const Exiv2::Iptcdatum& d : image.iptcData()) {
            QByteArray bytes(d.size(), Qt::Uninitialized);
            d.copy(reinterpret_cast<Exiv2::byte*>(bytes.data()), Exiv2::bigEndian);
            datasets.append({QString::fromStdString(d.key()), bytes});
        }
    });
    return datasets;
}

std::optional<ExifStorage> exifStorage(const QString& path, const QString& key)
{
    std::optional<ExifStorage> storage;
    withImage(path, [&](Exiv2::Image& image) {
        const auto it = image.exifData().findKey(Exiv2::ExifKey(key.toStdString()));
        if (it == image.exifData().end())
            return;
        QByteArray bytes(it->size(), Qt::Uninitialized);
        // Copying in the image's own byte order gives the bytes as they lie in the file, as
        // ExifStorage promises.
        it->copy(reinterpret_cast<Exiv2::byte*>(bytes.data()), image.byteOrder());
        storage = ExifStorage{QString::fromLatin1(it->typeName()), it->count(), bytes};
    });
    return storage;
}

QList<std::pair<QString, ExifStorage>> exifTags(const QString& path)
{
    QList<std::pair<QString, ExifStorage>> tags;
    withImage(path, [&](Exiv2::Image& image) {
        for (const Exiv2::Exifdatum& d : image.exifData()) {
            QByteArray bytes(d.size(), Qt::Uninitialized);
            d.copy(reinterpret_cast<Exiv2::byte*>(bytes.data()), image.byteOrder());
            tags.append({QString::fromStdString(d.key()), ExifStorage{QString::fromLatin1(d.typeName()), d.count(), bytes}});
        }
    });
    return tags;
}

QList<std::pair<QString, ExifStorage>> exifTagsBut(const QString& path, const std::function<bool(const QString&)>& leftOut)
{
    QList<std::pair<QString, ExifStorage>> tags = exifTags(path);
    // Drops every tag for which leftOut returns true and keeps the rest in their order.
    tags.removeIf([&](const auto& tag) { return leftOut(tag.first); });
    return tags;
}

int JpegParts::find(unsigned char marker, const QByteArray& id) const
{
    for (int i = 0; i < segments.size(); ++i)
        if (uchar(segments[i][1]) == marker && segments[i].mid(4, id.size()) == id)
            return i;
    return -1;
}

QByteArray JpegParts::joined() const
{
    // jpegParts does not keep the SOI marker, so it is added back here.
    QByteArray out("\xFF\xD8", 2);
    for (const QByteArray& s : segments)
        out += s;
    return out + rest;
}

JpegParts jpegParts(const QByteArray& file)
{
    JpegParts parts;
    const auto* data = reinterpret_cast<const unsigned char*>(file.constData());
    qsizetype end = 2;
    for (const plat::JpegSegment& s : plat::jpegHeaderSegments(data, std::size_t(file.size()))) {
        // payload - 4 takes in the 0xFF, the marker byte and the two length bytes. A payload at 6
        // with length 16 gives mid(2, 20), and end becomes 22.
        parts.segments.append(file.mid(qsizetype(s.payload) - 4, qsizetype(s.length) + 4));
        end = qsizetype(s.payload + s.length);
    }
    // With no segments, end stays 2, just past SOI, so rest is everything after the start marker.
    parts.rest = file.mid(end);
    return parts;
}

QByteArray withBytesEndingTheExifBlock(const QByteArray& jpeg, const QByteArray& bytes)
{
    JpegParts parts = jpegParts(jpeg);
    const int at = parts.find(0xE1, QByteArray("Exif\0\0", 6));
    // Returns an empty array when there is no APP1 segment starting with "Exif\0\0".
    if (at < 0)
        return {};
    QByteArray& exif = parts.segments[at];
    exif += bytes;
    // A JPEG length counts its own two bytes and the payload but not the marker, hence size minus
    // 2, stored big-endian at offsets 2 and 3.
    const int length = int(exif.size()) - 2;
    exif[2] = char(length >> 8);
    exif[3] = char(length & 0xFF);
    return parts.joined();
}

QByteArray iccProfile(const QString& path)
{
    QByteArray profile;
    withImage(path, [&](Exiv2::Image& image) {
        if (image.iccProfileDefined())
            profile = QByteArray(reinterpret_cast<const char*>(image.iccProfile()->pData_), image.iccProfile()->size_);
    });
    return profile;
}

bool hasExifThumbnail(const QString& path)
{
    bool has = false;
    withImage(path, [&](Exiv2::Image& image) {
        Exiv2::ExifThumbC thumb(image.exifData());
        // The thumbnail's copied buffer is non-empty only when the EXIF block holds one.
        has = thumb.copy().size_ > 0;
    });
    return has;
}

CommaLocale::CommaLocale()
{
    // Passing nullptr only queries the locale. The result is copied at once because a later
    // setlocale call may overwrite the returned string.
    savedNumeric_ = std::setlocale(LC_NUMERIC, nullptr);
    savedGlobal_ = std::locale();
    // Qt's default is set before any step that can fail, so it is German even when active_ stays
    // false.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString localedef = QStandardPaths::findExecutable(QStringLiteral("localedef"));
    if (!definitions_.isValid() || localedef.isEmpty())
        return;
    QProcess make;
    // Compiles de_DE with the UTF-8 charmap into the temporary directory, waiting at most 60
    // seconds.
    make.start(localedef, {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"), QStringLiteral("UTF-8"),
                           definitions_.filePath(QStringLiteral("de_DE.UTF-8"))});
    if (!make.waitForFinished(60000) || make.exitStatus() != QProcess::NormalExit)
        return;
    // LOCPATH makes the C library look for locales in that directory, so setlocale finds the one
    // just compiled.
    qputenv("LOCPATH", QFile::encodeName(definitions_.path()));
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        return;
    try {
        // The C++ global locale takes only the numeric facet from de_DE and keeps the classic one
        // for everything else.
        std::locale::global(std::locale(std::locale::classic(), "de_DE.UTF-8", std::locale::numeric));
    } catch (const std::exception&) {
        return;
    }
    // active_ is set only when the C library really uses a comma as its decimal point.
    active_ = QByteArray(std::localeconv()->decimal_point) == ",";
}

CommaLocale::~CommaLocale()
{
    // Puts back the C numeric and C++ global locales saved in the constructor. Qt's default
    // becomes the C locale, not whatever it was before.
    std::setlocale(LC_NUMERIC, savedNumeric_.constData());
    std::locale::global(savedGlobal_);
    QLocale::setDefault(QLocale::c());
    qunsetenv("LOCPATH");
}

} // namespace metadata_test

#pragma GCC diagnostic pop
