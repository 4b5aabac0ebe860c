#include "platform/file_kinds.h"

#include "platform/regular_file.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace plat {

namespace {

// The camera formats LibRaw reads. Wider than the catalogue's list: a RAW the
// catalogue does not list (dropped, imported) still decodes as a RAW.
const QSet<QString>& rawExtensions()
{
    static const QSet<QString> raw{"3fr", "ari", "arw", "bay", "bmq", "cap", "cine", "cr2", "cr3", "crw", "cs1",
                                   "dc2", "dcr", "dng", "drf", "dsc", "erf", "fff", "ia",  "iiq", "k25", "kc2",
                                   "kdc", "mdc", "mef", "mos", "mrw", "nef", "nrw", "orf", "pef", "ptx", "pxn",
                                   "qtk", "raf", "raw", "rdc", "rw2", "rwl", "rwz", "sr2", "srf", "srw", "sti",
                                   "x3f"};
    return raw;
}

} // namespace

FileKind fileKind(const QString& path)
{
    static const QSet<QString> jpeg{"jpg", "jpeg", "jpe", "jfif"};
    static const QSet<QString> tiff{"tif", "tiff"};
    static const QSet<QString> psd{"psd", "psb"};
    const QString ext = QFileInfo(path).suffix().toLower();
    if (jpeg.contains(ext))
        return FileKind::Jpeg;
    if (tiff.contains(ext))
        return FileKind::Tiff;
    if (psd.contains(ext))
        return FileKind::Psd;
    if (rawExtensions().contains(ext))
        return FileKind::Raw;
    return FileKind::Other;
}

const QStringList& photoExtensions()
{
    static const QStringList list = QStringLiteral(
        "psd,tif,tiff,JPG,JPEG,CR2,3fr,arw,bay,bmq,cap,cine,crw,cs1,dc2,dcr,dng,drf,dsc,erf,fff,hdr,ia,iiq,k25,kc2,"
        "kdc,mdc,mef,mos,mrw,nef,nrw,orf,pef,ptx,pxn,qtk,raf,raw,rdc,rw2,rwz,sr2,srf,sti,x3f").split(QLatin1Char(','));
    return list;
}

QString photoMaskPatterns()
{
    QStringList patterns;
    for (const QString& ext : photoExtensions())
        patterns << QStringLiteral("*.") + ext;
    return patterns.join(QLatin1Char(';'));
}

QString photoMaskList() { return photoExtensions().join(QLatin1Char(',')); }

QString importMaskList() { return photoExtensions().mid(3).join(QLatin1Char(',')); }

bool isPhotoName(const QString& path)
{
    static const QSet<QString> lowerCase = [] {
        QSet<QString> set;
        for (const QString& ext : photoExtensions())
            set.insert(ext.toLower());
        return set;
    }();
    return lowerCase.contains(QFileInfo(path).suffix().toLower());
}

bool isPhotoOfFolder(const QString& path, const QString& folder)
{
    if (folder.isEmpty() || !QDir::isAbsolutePath(path) || QDir::cleanPath(path) != path || !isPhotoName(path))
        return false;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString parent = slash == 0 ? QStringLiteral("/") : path.left(slash);
    return parent == QDir::cleanPath(folder);
}

QString fileTypeText(const QString& path)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg") || ext == QLatin1String("jpe"))
        return QStringLiteral("JPEG Bitmap");
    if (ext == QLatin1String("tif") || ext == QLatin1String("tiff"))
        return QStringLiteral("TIFF Bitmap");
    if (ext == QLatin1String("psd") || ext == QLatin1String("psb"))
        return QStringLiteral("Photoshop PSD");
    if (ext == QLatin1String("png"))
        return QStringLiteral("Portable Network Graphics");
    if (ext.isEmpty())
        return QStringLiteral("Image");
    return QStringLiteral("Camera RAW (%1)").arg(ext.toUpper());
}

bool isJpegFile(const QString& path)
{
    const QByteArray head = readRegularFileHead(path, 3).bytes;
    return head.size() == 3 && uchar(head[0]) == 0xFF && uchar(head[1]) == 0xD8 && uchar(head[2]) == 0xFF;
}

} // namespace plat
