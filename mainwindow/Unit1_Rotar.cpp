// Turning the selected photos a quarter turn and saving them in place:
// JPEG losslessly, other pictures through a decode and a fresh save; RAW and
// PSD files, and TIFFs a fresh save would lose part of, are refused. Every save replaces the file atomically and stays
// out of the grid's folder watching.
#include "mainwindow/Unit1.h"

#include "mainwindow/Overlays.h"
#include "mainwindow/PhotoBadges.h"
#include "platform/atomic_file.h"
#include "platform/exiv2_threads.h"
#include "platform/folder_watcher.h"
#include "platform/jpeg_lossless.h"
#include "platform/tiff_rewrite_check.h"
#include "services/ProcesosImagen.h"

#include <QApplication>
#include <QFile>
#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QTransform>

#include <exiv2/exiv2.hpp>

#include <optional>
#include <string>

namespace {

// Camera raw files and Photoshop documents cannot be written back by us; a
// TIFF with several pages, CMYK colours or the like would lose part of itself.
bool cannotBeTurned(const QString& path)
{
    const std::optional<overlays::Picture> badge = overlays::typeBadge(path);
    if (badge == overlays::Picture::Raw || badge == overlays::Picture::Psd)
        return true;
    return !plat::isJpegFile(path) && !plat::tiffSurvivesRewrite(path);
}

// Puts the original's EXIF, IPTC and XMP into the freshly encoded picture
// `encoded`, marked upright (its pixels now are) and with the sizes swapped.
// The new file's own layout tags (size, strips) stay as the encoder wrote them.
bool keepMetadata(const QString& original, QByteArray* encoded, QString* error)
{
    const plat::Exiv2Lock exiv2; // the grid's badge probes read metadata meanwhile
    try {
        auto source = Exiv2::ImageFactory::open(std::string(QFile::encodeName(original).constData()), false);
        source->readMetadata();
        if (source->exifData().empty() && source->iptcData().empty() && source->xmpData().empty())
            return true;
        auto target = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(encoded->constData()),
                                                long(encoded->size()));
        target->readMetadata();

        Exiv2::ExifData exif = source->exifData();
        if (exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation")) != exif.end())
            exif["Exif.Image.Orientation"] = uint16_t(1);
        const auto x = exif.findKey(Exiv2::ExifKey("Exif.Photo.PixelXDimension"));
        const auto y = exif.findKey(Exiv2::ExifKey("Exif.Photo.PixelYDimension"));
        if (x != exif.end() && y != exif.end()) {
            const long width = x->toLong(), height = y->toLong();
            x->setValue(std::to_string(height));
            y->setValue(std::to_string(width));
        }
        Exiv2::XmpData xmp = source->xmpData();
        if (xmp.findKey(Exiv2::XmpKey("Xmp.tiff.Orientation")) != xmp.end())
            xmp["Xmp.tiff.Orientation"] = "1";

        target->setExifData(exif);
        target->setIptcData(source->iptcData());
        target->setXmpData(xmp);
        target->writeMetadata();

        Exiv2::BasicIo& io = target->io();
        io.open();
        const Exiv2::DataBuf data = io.read(long(io.size()));
        io.close();
        *encoded = QByteArray(reinterpret_cast<const char*>(data.pData_), int(data.size_));
        return true;
    } catch (const Exiv2::AnyError& e) {
        *error = QString::fromStdString(e.what());
    } catch (const std::exception& e) {
        *error = QString::fromLocal8Bit(e.what());
    }
    return false;
}

// Decodes the picture as shown (orientation applied), turns it and writes it
// back in its own format, with its metadata. Should the metadata not survive,
// the file is left as it was rather than saved without it.
bool turnByDecoding(const QString& path, int quarterTurnsClockwise, QString* error)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QByteArray format = reader.format();
    QImage image = reader.read();
    if (image.isNull()) {
        *error = reader.errorString();
        return false;
    }
    image = image.transformed(QTransform().rotate(90.0 * quarterTurnsClockwise));

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (format == "tiff")
        writer.setCompression(1); // LZW: lossless and far smaller than raw strips
    if (!writer.write(image)) {
        *error = writer.errorString();
        return false;
    }
    QByteArray encoded = buffer.data();
    if (!keepMetadata(path, &encoded, error))
        return false;
    return plat::replaceFileAtomically(path, encoded, error);
}

} // namespace

void TForm1::RotaralaIzquierda1Click() { Rota_Seleccionadas(-1); }

void TForm1::RotaralaDerecha1Click() { Rota_Seleccionadas(1); }

void TForm1::Rota_Seleccionadas(int quarterTurnsClockwise)
{
    const QList<int> selected = gridSelectedSorted();
    if (selected.isEmpty())
        return;

    QStringList refused;
    QStringList failed;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (int index : selected) {
        const QString path = gridFileName(index);
        const QString name = QFileInfo(path).fileName();
        if (cannotBeTurned(path)) {
            refused.append(name);
            continue;
        }
        QString error;
        bool turned;
        {
            // Our own save is no outside change: the watcher must not report it.
            std::optional<plat::FolderWatcher::ScopedIgnore> quiet;
            if (plat::FolderWatcher* watcher = gridWatcher())
                quiet.emplace(*watcher, path);
            turned = plat::isJpegFile(path) ? plat::rotateJpegLossless(path, quarterTurnsClockwise, &error)
                                            : turnByDecoding(path, quarterTurnsClockwise, &error);
        }
        if (!turned) {
            Log(QStringLiteral("Girar ") + path + QStringLiteral(": ") + error);
            failed.append(error.isEmpty() ? name : name + QStringLiteral(" (") + error + QLatin1Char(')'));
            continue;
        }
        // Same path, same marks; only the size changed.
        showDatabaseError(catalogue().setSize(path));
        gridUpdateImage(index);
    }
    QApplication::restoreOverrideCursor();

    if (!refused.isEmpty())
        Mensaje(QStringLiteral("Orvinta"), Texto(0, QStringLiteral("MsgBoxRotar1")) + QStringLiteral("\n\n") + refused.join(QLatin1Char('\n')), 0);
    if (!failed.isEmpty())
        Mensaje(QStringLiteral("Error"), Texto(0, QStringLiteral("MsgBoxRotar2")) + QStringLiteral("\n\n") + failed.join(QLatin1Char('\n')), 3);
}
