// The five recent projects of the "Archivo" menu, newest first, kept in the
// settings table ultimos_proyectos (ids 1..5, 1 the newest).
#include "mainwindow/Unit1.h"

#include "services/SQLiteControl.h"
#include "services/SqlQuote.h"
#include "ui_Unit1.h"

#include <QFileInfo>

#include <sqlite3.h>


namespace {

constexpr int kRecientes = 5;

// One connection for the whole update, so that the list moves in one transaction.
class Conexion {
public:
    explicit Conexion(const QString& path)
    {
        if (sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            fail();
        else
            sqlite3_busy_timeout(db_, 2000);
    }
    ~Conexion() { sqlite3_close(db_); } // a transaction still open is rolled back
    Conexion(const Conexion&) = delete;
    Conexion& operator=(const Conexion&) = delete;

    bool ok() const { return error_.isEmpty(); }
    const QString& error() const { return error_; }

    void exec(const QString& statement)
    {
        if (!ok())
            return;
        char* message = nullptr;
        if (sqlite3_exec(db_, statement.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK)
            error_ = QString::fromUtf8(message ? message : sqlite3_errmsg(db_)) + QStringLiteral(" [") + statement + QLatin1Char(']');
        sqlite3_free(message);
    }

    // Column 0 of the first row; empty for no row or NULL.
    QString value(const QString& statement)
    {
        if (!ok())
            return {};
        sqlite3_stmt* st = nullptr;
        QString out;
        if (sqlite3_prepare_v2(db_, statement.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
            fail();
        } else {
            const int rc = sqlite3_step(st);
            if (rc == SQLITE_ROW) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
                out = text ? QString::fromUtf8(text) : QString();
            } else if (rc != SQLITE_DONE) {
                fail();
            }
        }
        sqlite3_finalize(st);
        return out;
    }

private:
    void fail() { error_ = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("out of memory"); }

    sqlite3* db_ = nullptr;
    QString error_;
};

QString pathOfId(int id) { return QStringLiteral("SELECT path FROM ultimos_proyectos WHERE id=") + SqlText(QString::number(id)); }

QString updateOfId(int id, const QString& path)
{
    return QStringLiteral("UPDATE ultimos_proyectos SET path = ") + SqlText(path) + QStringLiteral(" WHERE id=")
        + SqlText(QString::number(id));
}

} // namespace

void TForm1::setUpRecentCommands()
{
    connect(ui->Proyecto11, &QAction::triggered, this, &TForm1::Proyecto11Click);
    connect(ui->NA1, &QAction::triggered, this, &TForm1::NA1Click);
    connect(ui->NA2, &QAction::triggered, this, &TForm1::NA2Click);
    connect(ui->NA3, &QAction::triggered, this, &TForm1::NA3Click);
    connect(ui->NA4, &QAction::triggered, this, &TForm1::NA4Click);
}

void TForm1::Add_Menu_Recientes(const QString& path)
{
    if (!QFileInfo(configPath()).isFile()) {
        Log(QStringLiteral("Proyectos recientes: no existe ") + configPath());
        return;
    }
    {
        Conexion db(configPath());
        db.exec(QStringLiteral("BEGIN IMMEDIATE"));
        const int n = db.value(QStringLiteral("SELECT COUNT(*) FROM ultimos_proyectos")).toInt();
        // A listed project keeps its place (exact comparison, letter case counts).
        const bool listed = !db.value(QStringLiteral("SELECT path FROM ultimos_proyectos WHERE path=") + SqlText(path)).isEmpty();
        if (db.ok() && !listed) {
            // The new path on top, the others one place down; the fifth drops out.
            QStringList list{path};
            const int kept = n >= kRecientes ? kRecientes - 1 : n;
            for (int id = 1; id <= kept; ++id)
                list.append(db.value(pathOfId(id)));
            if (n >= kRecientes) {
                for (int id = 1; id <= kRecientes; ++id)
                    db.exec(updateOfId(id, list[id - 1]));
            } else {
                for (int id = 1; id <= n; ++id)
                    db.exec(updateOfId(id, list[id - 1]));
                db.exec(QStringLiteral("INSERT INTO ultimos_proyectos (path) VALUES (") + SqlText(list[n]) + QLatin1Char(')'));
            }
        }
        db.exec(QStringLiteral("COMMIT"));
        if (!db.ok()) {
            Log(QStringLiteral("Proyectos recientes: ") + db.error());
            Mensaje(QStringLiteral("Error"), Texto(5, QStringLiteral("MsgBox1")), 3);
        }
    }
    Rellena_Submenu_Recientes();
}

void TForm1::Rellena_Submenu_Recientes()
{
    QAction* const entries[] = {ui->Proyecto11, ui->NA1, ui->NA2, ui->NA3, ui->NA4};
    const bool haveConfig = QFileInfo(configPath()).isFile();
    for (int k = 1; k <= kRecientes; ++k) {
        QString path;
        if (haveConfig)
            path = SQLiteControl::SQLite_Query(configPath(), pathOfId(k));
        if (path == SQLiteControl::kFallo)
            path.clear();
        // "&" in a path would otherwise mark a shortcut letter.
        entries[k - 1]->setText(path.isEmpty() ? QStringLiteral("N/A") : QString(path).replace(QLatin1Char('&'), QStringLiteral("&&")));
    }
}

void TForm1::abreProyectoReciente(int id)
{
    // Read again at every click: the table, not the caption, is the truth.
    QString path;
    if (QFileInfo(configPath()).isFile())
        path = SQLiteControl::SQLite_Query(configPath(), pathOfId(id));
    if (!path.isEmpty() && path != SQLiteControl::kFallo && QFileInfo(path).isFile())
        Abrir_Proyecto(false, path);
    else
        Mensaje(QStringLiteral("Error"), Texto(1, QStringLiteral("MsgBoxNoExisteProyecto")), 3);
}

void TForm1::Proyecto11Click() { abreProyectoReciente(1); }
void TForm1::NA1Click() { abreProyectoReciente(2); }
void TForm1::NA2Click() { abreProyectoReciente(3); }
void TForm1::NA3Click() { abreProyectoReciente(4); }
void TForm1::NA4Click() { abreProyectoReciente(5); }
