// The configuracion row, the label colours and the languages; favourites and
// recent projects are in SettingsStoreLists.cpp.
#include "services/SettingsStore.h"

#include "platform/atomic_file.h"
#include "services/DbFile.h"
#include "services/LabelCodes.h"
#include "services/ProcesosImagen.h"
#include "services/SQLiteRows.h"
#include "services/SqlQuote.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Column names go into statements as they are: only plain names are taken.
bool isPlainName(const QString& column)
{
    static const QRegularExpression name(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return name.match(column).hasMatch();
}

DbResult rejectedColumn(const QString& column)
{
    return {DbError::Rejected, QStringLiteral("not a column name: ") + column, {}};
}

} // namespace

QString SettingsStore::defaultPath() { return ProcesosImagen::Dame_ExePath() + QStringLiteral("QXConfig.db"); }

SettingsStore::SettingsStore(QObject* parent)
    : QObject(parent)
{
}

SettingsStore::SettingsStore(const QString& path, QObject* parent)
    : QObject(parent)
    , path_(path)
{
}

QString SettingsStore::path() const { return path_.isEmpty() ? defaultPath() : path_; }

bool SettingsStore::exists() const { return QFileInfo(path()).isFile(); }

// ---- Running statements ----

DbResult SettingsStore::missing(const QString& statement) const { return db_file::missing(path(), statement); }

DbResult SettingsStore::run(const QString& statement) const
{
    if (!exists())
        return missing(statement);
    if (const std::optional<DbResult> refused = readOnlyRefusal(statement))
        return *refused;
    return db_file::run(path(), statement);
}

std::optional<DbResult> SettingsStore::readOnlyRefusal(const QString& statement) const
{
    // A settings file without write permission stays as it is, also for root
    // (whom SQLite would let write it).
    if (plat::writePermitted(path()))
        return std::nullopt;
    return DbResult{DbError::Failed, QStringLiteral("attempt to write a readonly database"), statement};
}

DbResult SettingsStore::firstText(const QString& query, QString* value) const
{
    return db_file::firstText(path(), query, value);
}

// ---- The configuracion row ----

std::optional<QString> SettingsStore::text(const QString& column) const
{
    if (!isPlainName(column))
        return std::nullopt;
    const QString query = QStringLiteral("SELECT ") + column + QStringLiteral(" FROM configuracion");
    if (!exists())
        return std::nullopt;
    sqlite_rows::Database db(path(), sqlite_rows::Database::Access::ReadOnly);
    std::optional<QString> value;
    // No row is no value either: the table must hold its one row.
    db.forEachRow(query, [&value](const sqlite_rows::Row& row) {
        if (!value)
            value = row.text(0);
    });
    return value;
}

QString SettingsStore::text(const QString& column, const QString& fallback) const { return text(column).value_or(fallback); }

std::optional<int> SettingsStore::integer(const QString& column, int min, int max) const
{
    const std::optional<QString> stored = text(column);
    if (!stored || stored->isEmpty() || !ProcesosImagen::Busca_Letras(*stored))
        return std::nullopt;
    bool ok = false;
    const int value = stored->toInt(&ok);
    if (!ok || value < min || value > max)
        return std::nullopt;
    return value;
}

int SettingsStore::integer(const QString& column, int fallback, int min, int max) const
{
    return integer(column, min, max).value_or(fallback);
}

DbResult SettingsStore::setText(const QString& column, const QString& value)
{
    if (!isPlainName(column))
        return rejectedColumn(column);
    return run(QStringLiteral("UPDATE configuracion SET ") + column + QLatin1Char('=') + SqlText(value));
}

DbResult SettingsStore::setInteger(const QString& column, int value) { return setText(column, QString::number(value)); }

// ---- Label colours ----

DbResult SettingsStore::loadLabelColours()
{
    DbResult first;
    for (int n = 1; n <= labels::kCount; ++n) {
        QString hex;
        const DbResult result = firstText(
            QStringLiteral("SELECT hex_color FROM colores WHERE nombre_color=") + SqlText(labels::code(n)), &hex);
        if (!result) {
            hex.clear();
            if (first)
                first = result;
        }
        hex_[size_t(n - 1)] = hex;
    }
    settledHex_ = hex_;
    emit labelColoursChanged();
    emit labelColoursSettled();
    return first;
}

QString SettingsStore::labelHex(int n) const { return n >= 1 && n <= labels::kCount ? hex_[size_t(n - 1)] : QString(); }

QColor SettingsStore::labelColor(int n) const { return ProcesosImagen::HexToColor(labelHex(n)); }

std::optional<QColor> SettingsStore::labelColorOf(const QString& code) const
{
    if (const int n = labels::number(code))
        return labelColor(n);
    return std::nullopt;
}

void SettingsStore::setLabelColor(int n, const QColor& color)
{
    if (n < 1 || n > labels::kCount || !color.isValid())
        return;
    hex_[size_t(n - 1)] = QStringLiteral("#") + ProcesosImagen::ColorToHex(color);
    emit labelColoursChanged();
}

bool SettingsStore::isColourText(const QString& text)
{
    static const QRegularExpression hex(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    return hex.match(text).hasMatch();
}

std::vector<DbResult> SettingsStore::saveLabelColours()
{
    std::vector<DbResult> failures;
    for (int n = 1; n <= labels::kCount; ++n) {
        // A text that could not be read ("", or damaged) must not replace the stored value.
        const QString hex = labelHex(n);
        if (!isColourText(hex))
            continue;
        DbResult result = run(QStringLiteral("UPDATE Colores SET hex_color=") + SqlText(hex)
                              + QStringLiteral(" WHERE Nombre_Color=") + SqlText(labels::code(n)));
        if (result)
            continue;
        const bool held = result.cause == DbCause::InUse;
        failures.push_back(std::move(result));
        // Behind a lock another program holds, each colour would only wait as long again.
        if (held)
            break;
    }
    settledHex_ = hex_;
    emit labelColoursSettled();
    return failures;
}

void SettingsStore::revertLabelColours()
{
    if (hex_ == settledHex_)
        return;
    hex_ = settledHex_;
    emit labelColoursChanged();
}

// ---- Languages ----

DbResult SettingsStore::languages(QStringList* names) const
{
    names->clear();
    const DbResult result = db_file::eachRow(path(), QStringLiteral("SELECT idioma FROM idiomas"),
                                             [names](const sqlite_rows::Row& row) { names->append(row.text(0)); });
    if (!result)
        names->clear();
    return result;
}

DbResult SettingsStore::setActiveLanguage(int index)
{
    // One statement switches the active language, so a failure can never
    // leave the program without one.
    const QString id = SqlText(index);
    return run(QStringLiteral("UPDATE idiomas SET activo = CASE WHEN id=") + id + QStringLiteral(" THEN ")
               + SqlText(QStringLiteral("1")) + QStringLiteral(" ELSE ") + SqlText(QStringLiteral("0"))
               + QStringLiteral(" END WHERE EXISTS (SELECT 1 FROM idiomas WHERE id=") + id + QStringLiteral(")"));
}

DbResult SettingsStore::activeLanguage(int* index) const
{
    *index = -1;
    return db_file::eachRow(path(), QStringLiteral("SELECT id FROM idiomas WHERE activo=") + SqlText(QStringLiteral("1")),
                            [index](const sqlite_rows::Row& row) {
                                if (*index < 0)
                                    *index = int(row.integer(0));
                            });
}

DbResult SettingsStore::endFirstRun() { return setText(QStringLiteral("primera_ejecucion"), QStringLiteral("1")); }
