#include "services/ProcesosImagen.h"

#include "platform/dialogs.h"
#include "platform/launcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QNetworkInformation>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ProcesosImagen {
namespace {

std::function<bool()>& portableSource()
{
    static std::function<bool()> source;
    return source;
}

QString withSlash(QString path)
{
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

enum class FolderCheck { Private, Loose, Refused };

// Only a real folder (not a link) owned by us may hold our temporary files.
FolderCheck checkOurFolder(const QByteArray& path)
{
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return FolderCheck::Refused;
    return (st.st_mode & 077) == 0 ? FolderCheck::Private : FolderCheck::Loose;
}

QByteArray tempBase()
{
    QByteArray base = qgetenv("TMPDIR");
    if (base.isEmpty() || !QDir::isAbsolutePath(QFile::decodeName(base)))
        base = "/tmp";
    while (base.size() > 1 && base.endsWith('/'))
        base.chop(1);
    return base == "/" ? QByteArray() : base;
}

QByteArray wantedTemp() { return tempBase() + "/orvinta-" + QByteArray::number(::geteuid()); }

QString makePrivateTemp(const QByteArray& wanted)
{
    if (::mkdir(wanted.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    switch (checkOurFolder(wanted)) {
    case FolderCheck::Private:
        return withSlash(QFile::decodeName(wanted));
    case FolderCheck::Loose:
        // Ours, but readable by others (made by hand or under an odd umask): close it.
        if (::chmod(wanted.constData(), 0700) == 0 && checkOurFolder(wanted) == FolderCheck::Private)
            return withSlash(QFile::decodeName(wanted));
        break;
    case FolderCheck::Refused:
        break;
    }
    // Someone else owns that name, or it is not a plain folder: never put files there.
    QByteArray pattern = wanted + "-XXXXXX";
    if (::mkdtemp(pattern.data()))
        return withSlash(QFile::decodeName(pattern));
    return {};
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

void SetModoPortableSource(std::function<bool()> source) { portableSource() = std::move(source); }

QString Dame_ExePath()
{
    if (portableSource() && portableSource()())
        return withSlash(QCoreApplication::applicationDirPath());
    return withSlash(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)) + QStringLiteral("QX64/");
}

QString GetWinTemp()
{
    // Checked at every call: the folder may have been removed, or TMPDIR changed.
    static QByteArray madeFor;
    static QString folder;
    const QByteArray wanted = wantedTemp();
    // Checked without its final "/", through which lstat would follow a link put in its place.
    QByteArray made = QFile::encodeName(folder);
    made.chop(1);
    if (folder.isEmpty() || madeFor != wanted || checkOurFolder(made) != FolderCheck::Private) {
        folder = makePrivateTemp(wanted);
        madeFor = wanted;
    }
    return folder;
}

QString JoinPath(const QString& folder, const QString& name)
{
    if (folder.isEmpty())
        return name;
    return withSlash(folder) + (name.startsWith(QLatin1Char('/')) ? name.mid(1) : name);
}

std::wstring AnsiTowchar_t(const QString& text) { return text.toStdWString(); }

QColor HexToColor(const QString& text)
{
    const qsizetype first = text.startsWith(QLatin1Char('#')) ? 1 : 0;
    if (text.size() < first + 6)
        return QColor(0, 0, 0);
    uint value = 0;
    for (qsizetype i = first; i < first + 6; ++i) {
        const int digit = hexDigit(text.at(i));
        if (digit < 0)
            return QColor(0, 0, 0);
        value = value * 16 + uint(digit);
    }
    return QColor((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
}

QString ColorToHex(const QColor& color)
{
    return QString::asprintf("%02x%02x%02x", color.red(), color.green(), color.blue());
}

QString Transforma_bytes(qint64 bytes)
{
    static const char* const units[] = {"Bytes", "KB", "MB", "GB", "TB"};
    if (bytes < 1024)
        return QString::asprintf("%.2f %s\n", double(bytes), units[0]);
    qint64 value = bytes;
    qint64 quotient = 0, remainder = 0;
    int step = 0;
    for (;;) {
        quotient = value / 1024;
        remainder = value % 1024;
        ++step;
        // TB is the largest unit: bigger sizes are shown as many TB.
        if (value < 1024LL * 1024 || step == 4)
            break;
        value = quotient;
    }
    return QString::asprintf("%.2f %s\n", double(quotient) + double(remainder) / 1024.0, units[step]);
}

qint64 Get_SIZE(const QString& path)
{
    QFileInfo info(path);
    return info.isFile() && info.isReadable() ? info.size() : 0;
}

bool IsOpened(const QString& path)
{
    const QByteArray local = QFile::encodeName(path);
    struct stat st {};
    if (::stat(local.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return true;
    // Read-only by its permission bits (checked on the bits, since root may write anything).
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(local.constData(), W_OK) != 0)
        return true;
    // Opening read-only changes nothing; a read lease is refused while anyone holds
    // the file open for writing.
    const int fd = ::open(local.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return true;
    // Should a writer open the file in the instant we hold the lease, the kernel
    // tells us with a signal; SIGIO would end the program, SIGURG is ignored.
    ::fcntl(fd, F_SETSIG, SIGURG);
    bool busy = false;
    if (::fcntl(fd, F_SETLEASE, F_RDLCK) == 0)
        ::fcntl(fd, F_SETLEASE, F_UNLCK);
    else
        busy = errno == EAGAIN || errno == EBUSY;
    ::close(fd);
    return busy;
}

bool dirExists(const QString& path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

QString Dame_Version_Formateada(const QString& version)
{
    QStringList parts;
    for (int i = 0; i < qMin<qsizetype>(3, version.size()); ++i)
        parts << QString(version.at(i));
    return parts.join(QLatin1Char('.'));
}

bool Busca_Letras(const QString& text)
{
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

bool Busca_Espacios(const QString& text) { return !text.contains(QLatin1Char(' ')); }

bool EjecutaApp(const QString& program, const QStringList& arguments, bool wait, int waitMs)
{
    if (wait)
        return plat::launcher().runAndWait(program, arguments, qMax(0, waitMs));
    return plat::launcher().startDetached(program, arguments, QString());
}

bool IsPhotoshopInstalled() { return !GetPhotoshopPath().isEmpty(); }

QString GetPhotoshopPath()
{
    // Linux has no application-path registry; an installed Photoshop shows up as a
    // "photoshop" launcher on the PATH (typically a Wine wrapper).
    for (const char* name : {"photoshop", "Photoshop.exe"}) {
        const QString found = QStandardPaths::findExecutable(QLatin1String(name));
        if (!found.isEmpty())
            return found;
    }
    return {};
}

QString Dame_QXFileListRnd()
{
    return QStringLiteral("QXFileList-") + QString::number(QRandomGenerator::global()->bounded(999999999));
}

QString Dame_QXCacheList(const QString& folderCaption)
{
    return Dame_ExePath() + QStringLiteral("cache/") + Formatea_Path_Entrada(folderCaption)
        + QStringLiteral("/QXCache/QXFileList");
}

QString Formatea_Path_Entrada(const QString& path)
{
    QString out = path;
    out.replace(QLatin1Char(':'), QChar(0x00AC));
    out.replace(QLatin1Char('/'), QLatin1Char('~'));
    return out;
}

QString Formatea_Path_Salida(const QString& text)
{
    QString out = text;
    out.replace(QChar(0x00AC), QLatin1Char(':'));
    out.replace(QLatin1Char('~'), QLatin1Char('/'));
    return out;
}

bool CreaDirectorio(const QString& path) { return ::mkdir(QFile::encodeName(path).constData(), 0755) == 0; }

QString EliminaExtensionFichero(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

namespace {

std::function<bool()>& conexionSource()
{
    static std::function<bool()> source;
    return source;
}

} // namespace

void SetConexionSource(std::function<bool()> source) { conexionSource() = std::move(source); }

bool CheckeaConexion()
{
    if (conexionSource())
        return conexionSource()();
    if (!QNetworkInformation::instance())
        QNetworkInformation::loadDefaultBackend();
    const auto* info = QNetworkInformation::instance();
    // Without a backend to ask, assume a connection and let the request itself fail.
    return !info || info->reachability() == QNetworkInformation::Reachability::Online
        || info->reachability() == QNetworkInformation::Reachability::Unknown;
}

void printsize(qint64 bytes)
{
    static const char* const units[] = {"B", "kB", "MB", "GB"};
    double size = double(bytes);
    int unit = 0;
    while (size >= 1024.0 && unit < 3) {
        size /= 1024.0;
        ++unit;
    }
    plat::ShowMessage(QString::asprintf("%.1f %s\n", size, units[unit]));
}

} // namespace ProcesosImagen
