#pragma once
// The working catalogue of the folder on screen: its schema, every statement
// run on it, and the copy of every photo's marks kept in memory for painting.
//
// A write of marks updates that copy itself and then says once, through
// marksChanged, what it changed; windows follow the notice (repaint, recount)
// and never mend the copy by hand. Nothing here shows a message: every call
// returns a DbResult and the window that asked reports a failure. Reads and
// writes never create the catalogue file; only create() does. Main thread
// only: notices are delivered before the write returns.
#include "services/CatalogMarks.h"
#include "services/CatalogueStatements.h"
#include "services/DbResult.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

namespace sqlite_rows { class Row; }

// What a write changed, as marksChanged tells it.
struct MarksChange {
    enum class What {
        Labels,    // colour labels of `paths`
        Stars,     // stars of `paths`
        Order,     // grid positions of `paths` (every row, in their new order)
        Rows,      // rows of `paths` added or removed
        Everything // the whole copy was read again (new catalogue, project copied in, reload)
    };
    What what = What::Everything;
    QStringList paths; // empty for Everything

    // Labels and rows change the colour counts; stars and order do not.
    bool countsMayChange() const { return what != What::Stars && what != What::Order; }
};

// Rows per colour label, as the colour filter box shows them.
struct LabelCounts {
    std::array<int, 7> color{}; // COLOR1..COLOR7
    int negro = 0;
    int total = 0; // the eight above together; rows with any other value are not counted
};

// What the main window needs to know about a project file before it lets the
// file replace the working catalogue.
struct ProjectFileInfo {
    bool valid = false; // an undamaged catalogue with the three tables
    QString problem;    // why it is not, for the debug log
    // The lowest Id's absolute Path_Imagen of a photo type (plat::isPhotoName);
    // empty when no row has one. Its folder is the one the project shows.
    QString firstPath;
    qint64 rows = 0;    // rows of IndiceFicheros
    qint64 rowsWithFolder = 0; // rows of a photo type whose path names a folder (a relocation can use them)
};

// Rows a burst of changes in the watched folder brings, written together.
struct FolderRows {
    QStringList removed; // rows to delete
    QStringList added;   // new rows: no label, no stars, order 0, their file's size now
    QStringList resized; // rows whose file changed: its size now
    // The new rows take the places after the last row, in the order listed,
    // instead of order 0 (when nothing rewrites the order after them).
    bool addedLast = false;
    bool isEmpty() const { return removed.isEmpty() && added.isEmpty() && resized.isEmpty(); }
};

struct FolderRowsResult {
    DbResult result;
    bool removalFailed = false; // the deletion failed (else the insertion or the sizes, when result failed)
};

// Rows that could not be right, mended by CatalogueService::importProject.
struct RowRepairs {
    int withoutPath = 0;     // rows without a photo path: removed
    // Rows of a file outside the project's folder (after "." and ".." are
    // resolved; a sub-folder is outside too), or whose path holds a NUL
    // (which names another file): removed. A path that resolves into the
    // folder is written plainly instead and stays.
    int outsideFolder = 0;
    int notPhotos = 0;       // rows of a file that is no photo type (plat::isPhotoName): removed
    int repeated = 0;        // later rows of a path listed before: removed (the first keeps its marks)
    int starsOutOfRange = 0; // stars outside 0..5: set to none
    int unknownLabels = 0;   // a label none of the eight codes: set to no label
    int total() const { return withoutPath + outsideFolder + notPhotos + repeated + starsOutOfRange + unknownLabels; }
};

struct CatalogueRowPath {
    qint64 id = 0;
    QString path;
};

class CatalogueService : public QObject {
    Q_OBJECT
public:
    explicit CatalogueService(QObject* parent = nullptr);

    // ---- Where the catalogue lives ----
    // A fixed file.
    void setPath(const QString& path);
    // Asked at every call: the main window may move to a fresh file name.
    void setPathSource(std::function<QString()> source);
    QString path() const;
    bool exists() const;
    // Which catalogue is in use: it changes whenever another takes its place
    // (create, a project copied in by importProject), never for a write into
    // it or a reload of its marks.
    quint64 generation() const { return generation_; }

    // ---- Schema ----
    struct Creation {
        DbResult file;                         // the file could not be made: nothing else ran
        // Schema statements that failed; the others ran, except after one
        // that failed for a full disk or a lock held elsewhere (the last one then).
        std::vector<DbResult> failedStatements;
        bool ok() const { return file.ok() && failedStatements.empty(); }
    };
    // Makes a new catalogue file at path() (the caller removed any old one)
    // with the three tables; `version` goes into InfoPrograma. Empties the
    // marks (notice: Everything).
    Creation create(const QString& version);

    // ---- Marks in memory ----
    const CatalogMarks& marks() const { return marks_; }
    PhotoMarks marksOf(const QString& photo) const { return marks_.get(photo); }
    // Reads every row's marks again (notice: Everything, also when it failed and left the copy empty).
    DbResult reloadMarks();

    // ---- Reads ----
    // Paths a filter lets through, in the order the grid shows them.
    DbResult photos(const PhotoFilter& filter, QStringList* paths) const;
    // Rows per label over the whole catalogue; all zero when the read failed.
    DbResult countLabels(LabelCounts* counts) const;
    // Whether a row of this path exists (false when the read failed).
    DbResult contains(const QString& photo, bool* known) const;
    // The unsaved-changes flag (false when the read failed).
    DbResult readUnsaved(bool* unsaved) const;
    // InfoPrograma's version as stored (empty when the read failed).
    DbResult readVersion(QString* version) const;
    // Which of these photos have a row (empty when the read failed); one query.
    DbResult knownPhotos(const QStringList& photos, QSet<QString>* known) const;

    // ---- Writes of marks: each updates marks() and then emits one notice ----
    // A label code ("NEGRO", "COLOR1".."COLOR7") / stars (0..5) for these photos,
    // one statement for all; anything else is Rejected. No photos: nothing runs.
    DbResult setLabel(const QStringList& photos, const QString& code);
    DbResult setStars(const QStringList& photos, int stars);
    // The shown photos, in this order, take the places the shown photos held
    // in the catalogue's order; rows a filter hides keep theirs. Orden is
    // then 0, 1, 2... along that order: no two rows share one, and without a
    // filter it is every photo's position in the list.
    DbResult setOrder(const QStringList& shownInOrder);
    // A photo new to the folder: no label, no stars, order 0, its size now.
    // A path that already has a row is left as it is (nothing runs).
    DbResult addPhoto(const QString& photo);
    DbResult removePhoto(const QString& photo);   // one statement per photo
    // A photo the program renamed keeps its row, label, stars and place under
    // its new path (notice: Rows, both paths). A path without a row: nothing runs.
    DbResult renamePhoto(const QString& from, const QString& to);
    DbResult removePhotos(const QStringList& photos); // one statement for all
    // Deletions, then new rows, then sizes, in one transaction on one
    // connection: the catalogue gets all of it or none. One notice (Rows) for
    // the rows deleted and added. The caller knows which rows exist
    // (knownPhotos): `added` must have none yet.
    FolderRowsResult applyFolderRows(const FolderRows& rows);
    // Orden from 0 on without gaps, the rows keeping their order (ties by Id).
    DbResult closeOrderGaps();

    // ---- Other writes (no notice: the marks stay) ----
    DbResult setSize(const QString& photo); // the file's size now
    DbResult markUnsaved();
    DbResult markSaved();
    DbResult writeVersion(const QString& version);

    // ---- The file as a whole ----
    // Copies the catalogue onto target, replacing it whole (never half-written).
    DbResult copyTo(const QString& target) const;
    // Puts in place of the catalogue a fresh one of our own schema holding the
    // values of a project file, read as readProjectFile reads them: nothing
    // of the project's own SQL runs or comes along. The rows that cannot be right (see RowRepairs) are
    // mended in the fresh file before it takes the catalogue's place;
    // `photoFolder` is the one folder its photos may be in. When the copy or
    // the mending fails, the catalogue in use stays as it was. On success the
    // marks are read again (notice: Everything).
    DbResult importProject(const QString& projectFile, const QString& photoFolder, RowRepairs* repairs);

    // ---- Project files (any catalogue file, not the one in use) ----
    // Reads a project file without changing it and without running any of
    // its own SQL (sqlite_rows::Origin::Foreign): an integrity check, the
    // three tables the program uses (tables of that name, not views; its
    // columns stored, not generated), then every value it holds. A file that
    // is none, or whose values cannot be read whole, is not valid.
    static ProjectFileInfo readProjectFile(const QString& file);
    // Ids and paths of every row of a catalogue file, by Id (read as a foreign file).
    static DbResult readRowPaths(const QString& file, std::vector<CatalogueRowPath>* rows);

signals:
    // One notice per write of marks that changed something; see MarksChange.
    void marksChanged(const MarksChange& change);

private:
    DbResult missing(const QString& statement) const;
    // Runs a statement on the catalogue (never creating it).
    DbResult run(const QString& statement) const;
    // Column 0 of the first row.
    DbResult firstText(const QString& query, QString* value) const;
    DbResult eachRow(const QString& query, const std::function<void(const sqlite_rows::Row&)>& each) const;

    QString path_;
    std::function<QString()> pathSource_;
    CatalogMarks marks_;
    quint64 generation_ = 0;
};
