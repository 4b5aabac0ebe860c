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

// A folder we may keep private files in: ours, a real folder, not a link, mode 0700.
bool isOurPrivateFolder(const QByteArray& path)
{
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()
        && (st.st_mode & 077) == 0;
}

QString makePrivateTemp()
{
    const QByteArray base = qEnvironmentVariableIsEmpty("TMPDIR") ? QByteArray("/tmp") : qgetenv("TMPDIR");
    const QByteArray wanted = base + "/orvinta-" + QByteArray::number(::geteuid());
    if (::mkdir(wanted.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    if (isOurPrivateFolder(wanted))
        return withSlash(QString::fromLocal8Bit(wanted));
    // Someone else owns that name (or loosened it): never share files there.
    QByteArray pattern = wanted + "-XXXXXX";
    if (::mkdtemp(pattern.data()))
        return withSlash(QString::fromLocal8Bit(pattern));
    return {};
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
    static QString folder;
    if (folder.isEmpty() || !isOurPrivateFolder(folder.toLocal8Bit()))
        folder = makePrivateTemp();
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
    const QString digits = text.startsWith(QLatin1Char('#')) ? text.mid(1, 6) : text.left(6);
    if (digits.size() != 6)
        return QColor(0, 0, 0);
    bool ok = false;
    const uint value = digits.toUInt(&ok, 16);
    if (!ok || digits.contains(QLatin1Char('+')) || digits.contains(QLatin1Char('-')))
        return QColor(0, 0, 0);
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
    // Opening read-only changes nothing; a read lease is refused while anyone holds the file open for writing.
    const int fd = ::open(local.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return true;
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
        return plat::launcher().runAndWait(program, arguments, waitMs);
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

bool CheckeaConexion()
{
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
