#include "services/CatalogueService.h"

#include "platform/atomic_file.h"
#include "platform/file_kinds.h"
#include "platform/temp_files.h"
#include "services/DbFile.h"
#include "services/LabelCodes.h"
#include "services/ProcesosImagen.h"
#include "services/SQLiteRows.h"
#include "services/SqlQuote.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>

CatalogueService::CatalogueService(QObject* parent)
    : QObject(parent)
{
}

// ---- Where the catalogue lives ----

void CatalogueService::setPath(const QString& path)
{
    path_ = path;
    pathSource_ = nullptr;
}

void CatalogueService::setPathSource(std::function<QString()> source) { pathSource_ = std::move(source); }

QString CatalogueService::path() const { return pathSource_ ? pathSource_() : path_; }

bool CatalogueService::exists() const { return QFileInfo(path()).isFile(); }

// ---- Running statements ----

DbResult CatalogueService::missing(const QString& statement) const { return db_file::missing(path(), statement); }

// The working catalogue is scratch: a crash loses it anyway, so writes need not wait for the disk.
DbResult CatalogueService::run(const QString& statement) const
{
    return db_file::run(path(), statement, sqlite_rows::Durability::Scratch);
}

DbResult CatalogueService::eachRow(const QString& query, const std::function<void(const sqlite_rows::Row&)>& each) const
{
    return db_file::eachRow(path(), query, each);
}

DbResult CatalogueService::firstText(const QString& query, QString* value) const
{
    return db_file::firstText(path(), query, value);
}

// ---- Schema ----

CatalogueService::Creation CatalogueService::create(const QString& version)
{
    Creation creation;
    const QString file = path();
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        creation.file = {DbError::Unreadable, db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory"), {}};
        sqlite3_close(db);
    } else {
        sqlite3_close(db);
        // Each on its own, as a failed one must not keep the others out;
        // but on a full disk, or a file another program holds, the rest
        // would only fail alike.
        for (const QString& statement : catalogue_sql::schema(version)) {
            DbResult result = run(statement);
            if (result)
                continue;
            const bool stop = result.cause != DbCause::Other;
            creation.failedStatements.push_back(std::move(result));
            if (stop)
                break;
        }
    }
    ++generation_;
    marks_.clear();
    emit marksChanged({MarksChange::What::Everything, {}});
    return creation;
}

// ---- Marks in memory ----

DbResult CatalogueService::reloadMarks()
{
    DbResult result;
    result.statement = catalogue_sql::marksOfEveryPhoto();
    if (!exists()) {
        marks_.clear();
        result = missing(result.statement);
    } else if (!marks_.reloadAll(path(), &result.message)) {
        result.error = DbError::Failed;
    }
    emit marksChanged({MarksChange::What::Everything, {}});
    return result;
}

// ---- Reads ----

DbResult CatalogueService::photos(const PhotoFilter& filter, QStringList* paths) const
{
    paths->clear();
    DbResult result = eachRow(catalogue_sql::photos(filter), [paths](const sqlite_rows::Row& row) { paths->append(row.text(0)); });
    if (!result)
        paths->clear();
    return result;
}

DbResult CatalogueService::countLabels(LabelCounts* counts) const
{
    *counts = {};
    DbResult result = eachRow(catalogue_sql::labelOfEveryPhoto(), [counts](const sqlite_rows::Row& row) {
        // Exactly the eight codes, letter case included; anything else is not counted.
        const QString code = row.text(0);
        if (code == labels::noLabel())
            ++counts->negro;
        else if (const int n = labels::number(code))
            ++counts->color[size_t(n - 1)];
    });
    if (!result) {
        *counts = {}; // no half counts
        return result;
    }
    counts->total = counts->negro;
    for (int n : counts->color)
        counts->total += n;
    return result;
}

DbResult CatalogueService::contains(const QString& photo, bool* known) const
{
    QString rows;
    DbResult result = firstText(catalogue_sql::rowsOfPath(photo), &rows);
    *known = result && rows.toLongLong() > 0;
    return result;
}

DbResult CatalogueService::readUnsaved(bool* unsaved) const
{
    QString flag;
    DbResult result = firstText(catalogue_sql::unsavedFlag(), &flag);
    *unsaved = result && flag == QLatin1String("1");
    return result;
}

DbResult CatalogueService::readVersion(QString* version) const { return firstText(catalogue_sql::version(), version); }

DbResult CatalogueService::knownPhotos(const QStringList& photos, QSet<QString>* known) const
{
    known->clear();
    if (photos.isEmpty())
        return {};
    DbResult result = eachRow(catalogue_sql::knownPaths(photos), [known](const sqlite_rows::Row& row) { known->insert(row.text(0)); });
    if (!result)
        known->clear();
    return result;
}

// ---- Writes of marks ----

DbResult CatalogueService::setLabel(const QStringList& photos, const QString& code)
{
    if (!labels::isCode(code))
        return {DbError::Rejected, QStringLiteral("not a label code: ") + code, {}};
    if (photos.isEmpty())
        return {};
    DbResult result = run(catalogue_sql::setForPaths(QStringLiteral("Color"), photos, code));
    if (result) {
        marks_.setColor(photos, code);
        emit marksChanged({MarksChange::What::Labels, photos});
    }
    return result;
}

DbResult CatalogueService::setStars(const QStringList& photos, int stars)
{
    if (stars < 0 || stars > 5)
        return {DbError::Rejected, QStringLiteral("stars outside 0..5: ") + QString::number(stars), {}};
    if (photos.isEmpty())
        return {};
    DbResult result = run(catalogue_sql::setForPaths(QStringLiteral("Puntos"), photos, QString::number(stars)));
    if (result) {
        marks_.setPuntos(photos, stars);
        emit marksChanged({MarksChange::What::Stars, photos});
    }
    return result;
}

namespace {

struct Place {
    QString path;
    QString orden; // as stored
};

// The catalogue's order (Orden, then insertion) is a row of places: the
// shown photos take, in their new order, the places the shown photos held,
// and a hidden photo keeps its own. The places are then numbered 0, 1, 2...
// so no two rows share one: a hidden photo keeps its Orden in a catalogue
// numbered so (the program keeps it so), and without a filter each photo's
// Orden is its grid position. Returns the rows whose Orden is written (every
// shown one, and a hidden one whose number changes) and, in `sequence`, every
// row in its new order.
QList<QPair<QString, qint64>> newPlaces(const QList<Place>& rows, const QStringList& shownInOrder, QStringList* sequence)
{
    QSet<QString> catalogued;
    for (const Place& row : rows)
        catalogued.insert(row.path);
    QStringList shown;
    QSet<QString> shownSet;
    for (const QString& photo : shownInOrder)
        if (catalogued.contains(photo) && !shownSet.contains(photo)) {
            shownSet.insert(photo);
            shown.append(photo);
        }

    QList<QPair<QString, qint64>> written;
    sequence->clear();
    qsizetype nextShown = 0;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const Place& place = rows.at(i);
        if (shownSet.contains(place.path)) {
            const QString& photo = shown.at(nextShown++);
            sequence->append(photo);
            written.append({photo, i});
        } else {
            sequence->append(place.path);
            if (place.orden != QString::number(i))
                written.append({place.path, i});
        }
    }
    return written;
}

} // namespace

DbResult CatalogueService::setOrder(const QStringList& shownInOrder)
{
    if (shownInOrder.isEmpty())
        return {};
    QList<Place> rows;
    if (DbResult read = eachRow(catalogue_sql::placesInOrder(),
                                [&rows](const sqlite_rows::Row& row) { rows.append({row.text(0), row.text(1)}); });
        !read)
        return read; // without the hidden photos' places nothing can be placed safely
    QStringList sequence;
    const QList<QPair<QString, qint64>> places = newPlaces(rows, shownInOrder, &sequence);
    if (places.isEmpty())
        return {};
    DbResult result = run(catalogue_sql::orderOfPaths(places));
    if (result)
        emit marksChanged({MarksChange::What::Order, sequence});
    return result;
}

DbResult CatalogueService::addPhoto(const QString& photo)
{
    // A file put back under a name the catalogue still knows keeps its row.
    bool known = false;
    contains(photo, &known);
    if (known)
        return {};
    DbResult result = run(catalogue_sql::insertNewPhoto(photo, ProcesosImagen::Get_SIZE(photo)));
    if (result) {
        marks_.insert(photo, PhotoMarks{});
        emit marksChanged({MarksChange::What::Rows, {photo}});
    }
    return result;
}

DbResult CatalogueService::removePhoto(const QString& photo)
{
    DbResult result = run(catalogue_sql::deletePath(photo));
    if (result) {
        marks_.remove(photo);
        emit marksChanged({MarksChange::What::Rows, {photo}});
    }
    return result;
}

DbResult CatalogueService::renamePhoto(const QString& from, const QString& to)
{
    bool known = false;
    if (DbResult read = contains(from, &known); !read || !known)
        return read;
    DbResult result = run(catalogue_sql::renamePath(from, to));
    if (result) {
        const PhotoMarks marks = marks_.get(from);
        marks_.remove(from);
        marks_.insert(to, marks);
        emit marksChanged({MarksChange::What::Rows, {from, to}});
    }
    return result;
}

DbResult CatalogueService::removePhotos(const QStringList& photos)
{
    if (photos.isEmpty())
        return {};
    DbResult result = run(catalogue_sql::deletePaths(photos));
    if (result) {
        for (const QString& photo : photos)
            marks_.remove(photo);
        emit marksChanged({MarksChange::What::Rows, photos});
    }
    return result;
}

FolderRowsResult CatalogueService::applyFolderRows(const FolderRows& rows)
{
    FolderRowsResult out;
    if (rows.isEmpty())
        return out;
    const auto withSizes = [](const QStringList& photos) {
        QList<QPair<QString, qint64>> sized;
        sized.reserve(photos.size());
        for (const QString& photo : photos)
            sized.append({photo, ProcesosImagen::Get_SIZE(photo)});
        return sized;
    };
    QStringList statements;
    if (!rows.removed.isEmpty())
        statements.append(catalogue_sql::deletePaths(rows.removed));
    const int firstAfterRemoval = int(statements.size());
    if (!rows.added.isEmpty())
        statements.append(rows.addedLast ? catalogue_sql::insertNewPhotosLast(withSizes(rows.added))
                                         : catalogue_sql::insertNewPhotos(withSizes(rows.added)));
    if (!rows.resized.isEmpty())
        statements.append(catalogue_sql::updateSizes(withSizes(rows.resized)));
    out.result.statement = statements.join(QLatin1Char('\n'));
    if (!exists()) {
        out.result = missing(out.result.statement);
        out.removalFailed = !rows.removed.isEmpty();
        return out;
    }

    sqlite_rows::Database db(path(), sqlite_rows::Database::Access::ReadWrite, sqlite_rows::Durability::Scratch);
    int failedAt = -1;
    const bool written = db.isOpen() && db.inTransaction([&] {
        for (int i = 0; i < statements.size(); ++i)
            if (!db.exec(statements.at(i))) {
                failedAt = i;
                return false;
            }
        return true;
    });
    if (!written) {
        out.result.error = db.isOpen() ? DbError::Failed : DbError::Unreadable;
        out.result.message = db.error();
        out.result.cause = db.errorCause();
        out.result.file = path();
        out.removalFailed = failedAt >= 0 ? failedAt < firstAfterRemoval : !rows.removed.isEmpty();
        return out;
    }
    for (const QString& photo : rows.removed)
        marks_.remove(photo);
    for (const QString& photo : rows.added)
        marks_.insert(photo, PhotoMarks{});
    if (!rows.removed.isEmpty() || !rows.added.isEmpty())
        emit marksChanged({MarksChange::What::Rows, rows.removed + rows.added});
    return out;
}

namespace {

// The rows whose file the project's folder cannot hold: outside it (a
// sub-folder, "..", another folder, a relative or Windows path) or of no photo
// type. Nothing of such a row may reach the grid, where Delete would remove
// its file. Paths that resolve into the folder are written plainly, so that
// every key the window builds (folder + name) finds them.
bool mendPlaces(sqlite_rows::Database& db, const QString& photoFolder, RowRepairs* repairs)
{
    const QString folder = QDir::cleanPath(photoFolder);
    QList<qint64> outside;
    QList<qint64> notPhotos;
    QList<QPair<qint64, QString>> plain;
    const bool read = db.forEachRow(catalogue_sql::rowPathsById(), [&](const sqlite_rows::Row& row) {
        const QString stored = row.text(1);
        if (stored.isEmpty())
            return; // rows without a path are counted apart
        const QString resolved = QDir::isAbsolutePath(stored) ? QDir::cleanPath(stored) : QString();
        if (resolved.isEmpty() || folder.isEmpty() || QFileInfo(resolved).path() != folder)
            outside.append(row.integer(0));
        else if (!plat::isPhotoName(resolved))
            notPhotos.append(row.integer(0));
        else if (resolved != stored)
            plain.append({row.integer(0), resolved});
    });
    if (!read)
        return false;
    repairs->outsideFolder = int(outside.size());
    repairs->notPhotos = int(notPhotos.size());
    for (const QList<qint64>& gone : {outside, notPhotos})
        if (!gone.isEmpty() && !db.exec(catalogue_sql::deleteRowsById(gone)))
            return false;
    for (const auto& [id, resolved] : std::as_const(plain))
        if (!db.exec(catalogue_sql::setPathOfId(id, resolved)))
            return false;
    return true;
}

// Mends the rows that cannot be right (see RowRepairs) in one transaction:
// all of it or nothing.
bool mendRows(sqlite_rows::Database& db, const QString& photoFolder, RowRepairs* repairs)
{
    *repairs = {};
    // Each kind counted, then mended, in this order: a removed row is not counted again below.
    const struct Step {
        QString count;
        QString mend;
        int* found;
    } withoutPath{catalogue_sql::countRowsWithoutPath(), catalogue_sql::deleteRowsWithoutPath(), &repairs->withoutPath},
        marks[] = {
            // After the paths were written plainly: two spellings of one path are one photo.
            {catalogue_sql::countRepeatedRows(), catalogue_sql::deleteRepeatedRows(), &repairs->repeated},
            {catalogue_sql::countStarsOutOfRange(), catalogue_sql::resetStarsOutOfRange(), &repairs->starsOutOfRange},
            {catalogue_sql::countUnknownLabels(), catalogue_sql::resetUnknownLabels(), &repairs->unknownLabels},
        };
    const auto run = [&db](const Step& step) {
        QString n;
        if (!db.firstText(step.count, &n))
            return false;
        *step.found = n.toInt();
        return *step.found == 0 || db.exec(step.mend);
    };
    const bool done = db.isOpen() && db.inTransaction([&] {
        if (!run(withoutPath) || !mendPlaces(db, photoFolder, repairs))
            return false;
        for (const Step& step : marks)
            if (!run(step))
                return false;
        return true;
    });
    if (!done)
        *repairs = {};
    return done;
}

void takeFailure(DbResult* result, const sqlite_rows::Database& db, const QString& file)
{
    result->error = db.isOpen() ? DbError::Failed : DbError::Unreadable;
    result->message = db.error();
    result->cause = db.errorCause();
    result->file = file;
}

// A value of a text column as text: a blob's bytes are taken as UTF-8, a
// number as its digits; NULL stays NULL.
QVariant asText(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return value;
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    default:
        return value.toString();
    }
}

// A path that names no file: a NUL cuts a name short for the system, so the
// file it reaches is not the one the text shows.
bool cutShort(const QVariant& path) { return asText(path).toString().contains(QChar(0)); }

} // namespace

DbResult CatalogueService::closeOrderGaps() { return run(catalogue_sql::closeOrderGaps()); }

// ---- Other writes ----

DbResult CatalogueService::setSize(const QString& photo)
{
    return run(catalogue_sql::updateSize(photo, ProcesosImagen::Get_SIZE(photo)));
}

DbResult CatalogueService::markUnsaved() { return run(catalogue_sql::markUnsaved()); }

DbResult CatalogueService::markSaved() { return run(catalogue_sql::markSaved()); }

DbResult CatalogueService::writeVersion(const QString& version) { return run(catalogue_sql::setVersion(version)); }

// ---- The file as a whole ----

DbResult CatalogueService::copyTo(const QString& target) const
{
    if (!exists())
        return missing({});
    DbResult result;
    if (!plat::copyFileAtomically(path(), target, &result.message, {.ownDocument = true}))
        result.error = DbError::Failed;
    return result;
}

// ---- Project files ----

namespace {

// Why a project's schema is not one we read: a name of our tables that is a
// view, a virtual table or listed twice, or a column we read that is computed
// rather than stored. Empty when it is ours to read.
QString foreignShape(sqlite_rows::Database& db)
{
    const struct {
        const char* name;
        QStringList columns;
    } tables[] = {
        {"IndiceFicheros",
         {QStringLiteral("Id"), QStringLiteral("Path_Imagen"), QStringLiteral("Size"), QStringLiteral("Color"),
          QStringLiteral("Orden"), QStringLiteral("Puntos")}},
        {"InfoIndexado", {QStringLiteral("Modificacion")}},
        {"InfoPrograma", {QStringLiteral("Version")}},
    };
    for (const auto& table : tables) {
        const QString name = QLatin1String(table.name);
        // Triggers may share the name: they never run, nor come along.
        int entries = 0;
        bool plain = false;
        if (!db.forEachRow(QStringLiteral("SELECT type, sql FROM sqlite_schema WHERE type <> 'trigger' AND lower(name) = lower(")
                               + SqlText(name) + QLatin1Char(')'),
                           [&](const sqlite_rows::Row& row) {
                               ++entries;
                               plain = row.text(0) == QLatin1String("table")
                                   && row.text(1).trimmed().startsWith(QLatin1String("CREATE TABLE"), Qt::CaseInsensitive);
                           }))
            return db.error();
        if (entries != 1 || !plain)
            return QStringLiteral("%1 is not a plain table").arg(name);
        QSet<QString> stored;
        if (!db.forEachRow(QStringLiteral("SELECT name, hidden FROM pragma_table_xinfo(") + SqlText(name) + QLatin1Char(')'),
                           [&](const sqlite_rows::Row& row) {
                               if (row.integer(1) == 0)
                                   stored.insert(row.text(0).toLower());
                           }))
            return db.error();
        for (const QString& column : table.columns)
            if (!stored.contains(column.toLower()))
                return QStringLiteral("%1.%2 is not a stored column").arg(name, column);
    }
    return {};
}

// The first value of a one-column query (null when there is no row).
bool firstValue(sqlite_rows::Database& db, const QString& query, QVariant* value)
{
    *value = QVariant();
    bool first = true;
    return db.forEachRow(query, [&](const sqlite_rows::Row& row) {
        if (first)
            *value = row.value(0);
        first = false;
    });
}

// Why a file is no project we read (damaged, not of our shape); empty when it is one.
QString projectProblem(sqlite_rows::Database& db)
{
    if (!db.isOpen())
        return db.error();
    QString check;
    if (!db.firstText(QStringLiteral("PRAGMA quick_check"), &check) || check != QLatin1String("ok"))
        return check.isEmpty() ? db.error() : check;
    if (const QString foreign = foreignShape(db); !foreign.isEmpty())
        return foreign;
    for (const QString& query : catalogue_sql::shapeChecks())
        if (!db.compiles(query))
            return db.error();
    return {};
}

// Rows go into the fresh catalogue in batches of this many: memory stays
// small whatever the size of the project.
constexpr size_t kRowsPerBatch = 500;

} // namespace

DbResult CatalogueService::importProject(const QString& projectFile, const QString& photoFolder, RowRepairs* repairs)
{
    *repairs = {};
    DbResult out;
    const QString file = path();
    sqlite_rows::Database project(projectFile, sqlite_rows::Database::Access::ReadOnly, sqlite_rows::Durability::Synced,
                                  sqlite_rows::Origin::Foreign);
    // Checked again: the file may have been replaced since it was looked at.
    if (const QString problem = projectProblem(project); !problem.isEmpty()) {
        out = {DbError::Unreadable, problem, {}};
        out.file = projectFile;
        return out;
    }
    // Made beside the catalogue under one of our temporary names and renamed
    // over it at the end: until then the catalogue in use is untouched.
    QString error;
    plat::TempFile fresh = plat::TempFile::create(file, 0600, &error);
    if (!fresh.valid()) {
        const int why = errno;
        out = {DbError::Unreadable, error, {}};
        out.file = file;
        out.cause = why == ENOSPC || why == EDQUOT ? DbCause::Full : DbCause::Other;
        return out;
    }

    int cut = 0;
    {
        sqlite_rows::Database db(QFile::decodeName(fresh.path()), sqlite_rows::Database::Access::ReadWrite,
                                 sqlite_rows::Durability::Scratch);
        bool readFailed = false;
        const bool copied = db.isOpen() && db.inTransaction([&] {
            for (const QString& statement : catalogue_sql::schema(QStringLiteral("0")))
                if (!db.exec(statement))
                    return false;
            QVariant unsaved;
            QVariant version;
            if (!firstValue(project, catalogue_sql::unsavedFlag(), &unsaved)
                || !firstValue(project, catalogue_sql::version(), &version)) {
                readFailed = true;
                return false;
            }
            if (!db.execEach(QStringLiteral("UPDATE InfoIndexado SET Modificacion = ?"), {QVariantList{unsaved}})
                || !db.execEach(QStringLiteral("UPDATE InfoPrograma SET Version = ?"), {QVariantList{version}}))
                return false;
            // Values only, each bound. The rows keep their Ids (when they are
            // whole numbers, each once), so that the first photo and the
            // order stay.
            const QString insert = QStringLiteral(
                "INSERT INTO IndiceFicheros (Id, Path_Imagen, Size, Color, Orden, Puntos) VALUES (?, ?, ?, ?, ?, ?)");
            std::vector<QVariantList> batch;
            QSet<qint64> ids;
            bool written = true;
            const auto flush = [&] {
                written = written && db.execEach(insert, batch);
                batch.clear();
            };
            const bool read = project.forEachRow(catalogue_sql::projectRowsById(), [&](const sqlite_rows::Row& row) {
                if (!written)
                    return;
                const QVariant path = row.value(1);
                if (cutShort(path)) {
                    ++cut;
                    return;
                }
                QVariant id = row.value(0);
                if (id.typeId() != QMetaType::LongLong || ids.contains(id.toLongLong()))
                    id = QVariant();
                else
                    ids.insert(id.toLongLong());
                batch.push_back({id, asText(path), asText(row.value(2)), asText(row.value(3)), row.value(4), row.value(5)});
                if (batch.size() >= kRowsPerBatch)
                    flush();
            });
            if (!read) {
                readFailed = true;
                return false;
            }
            flush();
            return written;
        });
        if (readFailed) {
            out = {DbError::Failed, project.error(), {}};
            out.file = projectFile;
            return out;
        }
        // Nothing that is not a photo of the folder may stay: a copy that
        // cannot be mended is no copy.
        if (!copied || !mendRows(db, photoFolder, repairs)) {
            takeFailure(&out, db, file);
            return out;
        }
    }
    repairs->outsideFolder += cut;
    if (!fresh.renameTo(QFile::encodeName(file))) {
        *repairs = {};
        out = {DbError::Failed, QString::fromLocal8Bit(std::strerror(errno)), {}};
        out.file = file;
        return out;
    }
    ++generation_;
    // A copy whose marks cannot be read shows up at the next grid filling.
    reloadMarks();
    return out;
}

ProjectFileInfo CatalogueService::readProjectFile(const QString& file)
{
    ProjectFileInfo info;
    if (!QFileInfo(file).isFile()) {
        info.problem = QStringLiteral("no es un fichero");
        return info;
    }
    sqlite_rows::Database db(file, sqlite_rows::Database::Access::ReadOnly, sqlite_rows::Durability::Synced,
                             sqlite_rows::Origin::Foreign);
    if (const QString problem = projectProblem(db); !problem.isEmpty()) {
        info.problem = problem;
        return info;
    }
    // Every value is read, as an opening copies them: one that cannot be read
    // makes the file no project. Only photos say where the project's folder
    // is: a row of another kind (a document, a system file) never decides
    // what the window shows.
    const bool read = db.forEachRow(catalogue_sql::projectRowsById(), [&info](const sqlite_rows::Row& row) {
        ++info.rows;
        const QVariant stored = row.value(1);
        if (cutShort(stored))
            return;
        const QString path = asText(stored).toString();
        if (!plat::isPhotoName(path))
            return;
        if (path.contains(QLatin1Char('/')) || path.contains(QLatin1Char('\\')))
            ++info.rowsWithFolder;
        if (info.firstPath.isEmpty() && QDir::isAbsolutePath(path))
            info.firstPath = path;
    });
    QVariant flag;
    if (!read || !firstValue(db, catalogue_sql::unsavedFlag(), &flag) || !firstValue(db, catalogue_sql::version(), &flag)) {
        info = {};
        info.problem = db.error();
        return info;
    }
    info.valid = true;
    return info;
}

DbResult CatalogueService::readRowPaths(const QString& file, std::vector<CatalogueRowPath>* rows)
{
    rows->clear();
    DbResult result;
    result.statement = catalogue_sql::rowPathsById();
    if (!QFileInfo(file).isFile())
        return {DbError::Missing, QStringLiteral("no such file: ") + file, result.statement};
    sqlite_rows::Database db(file, sqlite_rows::Database::Access::ReadOnly, sqlite_rows::Durability::Synced,
                             sqlite_rows::Origin::Foreign);
    if (!db.forEachRow(result.statement, [rows](const sqlite_rows::Row& row) { rows->push_back({row.integer(0), row.text(1)}); })) {
        result.error = db.isOpen() ? DbError::Failed : DbError::Unreadable;
        result.message = db.error();
        rows->clear();
    }
    return result;
}
