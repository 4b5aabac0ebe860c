#pragma once
// Fills the working catalogue with one row per file of a folder. Rows are
// collected into multi-row INSERT statements that run after the 500th, 1000th
// and 1500th file and at the end (the last one carries every remaining row).
// The caller decides how many files to handle per step, so a timer can index
// in slices while the window keeps painting.
#include "services/DbResult.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <functional>
#include <set>

class FolderIndexer {
public:
    // Runs one statement on a database; false when it failed.
    using Executor = std::function<bool(const QString& database, const QString& statement)>;
    using LineSink = std::function<void(const QString& line)>;
    using Report = std::function<void()>;

    FolderIndexer();
    FolderIndexer(const FolderIndexer&) = delete;
    FolderIndexer& operator=(const FolderIndexer&) = delete;

    // By default the statement runs on the file without showing anything
    // (lastError() then tells what went wrong); tests record statements through it.
    void setExecutor(Executor executor) { execute_ = std::move(executor); }
    // Debug lines ("Escribiendo Bloque de Datos SqLite3 500..." and the closing statement).
    void setLineSink(LineSink sink) { log_ = std::move(sink); }
    // Called after an INSERT failed; may run a modal message.
    void setInsertFailedReport(Report report) { insertFailed_ = std::move(report); }
    // SQLite's words about the last failed statement of the default executor,
    // and what it came from.
    QString lastError() const { return lastError_; }
    DbCause lastCause() const { return lastCause_; }
    // Whether an earlier statement of this run failed for the same cause as
    // the last one (a full disk stays full: told once a run).
    bool lastCauseSeenBefore() const { return lastCauseSeenBefore_; }

    // Starts a run over `files` (names inside `folder`), in their order.
    void start(const QString& database, const QString& folder, const QStringList& files);
    // Drops the run: no further row of it is written anywhere.
    void stop();

    bool running() const { return running_; }
    bool allHandled() const { return i_timer1 >= files_.size(); }
    int total() const { return int(files_.size()); }
    QString folder() const { return folder_; }
    QString database() const { return database_; }
    // Seconds since the run started.
    double elapsedSeconds() const;

    // Catalogues the next file; after the 500th, 1000th and 1500th (when more
    // follow) runs the block statement. False when the run was stopped while
    // a failure was being reported.
    bool handleNext();
    // Runs the closing statement and ends the run. False when the run was
    // stopped while a failure was being reported.
    bool finish();

    // The row of one file, as it goes into the statement.
    static QString row(const QString& path, qint64 size, int order);
    static const QString& insertHead();

    // State of the run, named as the rest of the main window refers to it.
    QString Sentencia_Inicio; // head of the multi-row insert
    QString Sentencia_Cuerpo; // rows collected since the last statement
    QString Sentencia_Fin;    // the statement assembled last
    int i_timer1 = 0;         // index of the next file
    QElapsedTimer Start;

private:
    bool runStatement(const QString& statement);

    Executor execute_;
    LineSink log_;
    Report insertFailed_;
    QString lastError_;
    DbCause lastCause_ = DbCause::Other;
    bool lastCauseSeenBefore_ = false;
    std::set<DbCause> causesThisRun_;
    QString database_;
    QString folder_;
    QStringList files_;
    bool running_ = false;
    quint64 generation_ = 0;
};
