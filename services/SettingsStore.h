#pragma once
// The user's settings in QXConfig.db: the one row of `configuracion`, the
// seven label colours (`colores`), the languages (`idiomas`), the favourite
// folders and the recent projects. This is the one place that knows where
// that file lives. The database is installed with the program: nothing here
// creates it or any of its tables.
//
// The store also holds the label colours in memory. Everything that paints a
// label reads them here; a colour picked in the options window is held at
// once (labelColoursChanged) and reaches the database only by
// saveLabelColours() (labelColoursSettled), or is dropped again by
// revertLabelColours(). Nothing here shows a message: calls return a DbResult
// (or a fallback) and the window that asked reports a failure. Main thread only.
#include "services/DbResult.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

class SettingsStore : public QObject {
    Q_OBJECT
public:
    // The data folder + "QXConfig.db".
    static QString defaultPath();

    // On defaultPath(), looked up at every call (the data folder follows the portable flag).
    explicit SettingsStore(QObject* parent = nullptr);
    // On a file of its own.
    explicit SettingsStore(const QString& path, QObject* parent = nullptr);

    QString path() const;
    bool exists() const;

    // ---- The configuracion row ----
    // A column's value as stored; nothing when it cannot be read (no file, no
    // such column, no row) or the column name is not a plain name.
    std::optional<QString> text(const QString& column) const;
    QString text(const QString& column, const QString& fallback) const;
    // A whole decimal number within min..max; nothing for anything else
    // (letters, blanks, signs, an empty text, a value out of range, a failed read).
    std::optional<int> integer(const QString& column, int min, int max) const;
    int integer(const QString& column, int fallback, int min, int max) const;
    DbResult setText(const QString& column, const QString& value);
    DbResult setInteger(const QString& column, int value);

    // ---- Label colours COLOR1..COLOR7 ----
    // Reads the seven rows of `colores` into the store (a row that cannot be
    // read leaves an empty text); the first failure is returned.
    DbResult loadLabelColours();
    // The colour of COLORn (n = 1..7) as text, "#" and six hexadecimal digits
    // as stored; empty for any other n.
    QString labelHex(int n) const;
    // Its screen colour; black for a text that is no colour, or any other n.
    QColor labelColor(int n) const;
    // The screen colour of a label code "COLOR1".."COLOR7"; nothing for "NEGRO" or any other text.
    std::optional<QColor> labelColorOf(const QString& code) const;
    // Holds a picked colour (not saved yet); a colour for n outside 1..7 is ignored.
    void setLabelColor(int n, const QColor& color);
    // Writes every held colour that is a real colour ("#rrggbb"); a text that
    // could not be read is never written back. One result per failed row; a
    // file another program holds ends the run at the first (it is told once).
    // Settles the held colours (labelColoursSettled) whatever rows failed.
    std::vector<DbResult> saveLabelColours();
    // Puts back the colours held at the last load or save: picks not saved
    // are dropped (labelColoursChanged when any was held).
    void revertLabelColours();
    // Whether a text is a colour the store writes: "#" and six hexadecimal digits.
    static bool isColourText(const QString& text);

    // ---- Languages ----
    // Names of the `idiomas` rows in table order.
    DbResult languages(QStringList* names) const;
    // Makes the row whose id is `index` the only active one; an index without
    // a row changes nothing.
    DbResult setActiveLanguage(int index);
    // The id of the active row (what setActiveLanguage was given); -1 when
    // no row is active.
    DbResult activeLanguage(int* index) const;
    // The first run is over (the language window is not shown again).
    DbResult endFirstRun();

    // ---- Favourite folders ----
    struct Favourite {
        QString alias; // the label shown
        QString path;  // the folder, also the favourite's key
    };
    DbResult favourites(QList<Favourite>* list) const;
    DbResult addFavourite(int position, const QString& alias, const QString& path);
    DbResult removeFavourite(const QString& path);
    // Renumbers the favourites 0, 1, 2 ... in this order, in one statement.
    DbResult setFavouriteOrder(const QStringList& pathsInOrder);

    // ---- Recent projects (ids 1..5, 1 the newest) ----
    static constexpr int kRecentProjects = 5;
    // Puts a project on top unless it is listed already (the list moves whole or not at all).
    DbResult addRecentProject(const QString& project);
    // The project of id 1..5; empty for none, or when it cannot be read.
    QString recentProject(int id) const;

signals:
    // A label colour held by the store changed (picked or loaded).
    void labelColoursChanged();
    // The held colours were loaded, or saved (whatever rows failed): the
    // windows' label swatches show them. A pick alone is not settled.
    void labelColoursSettled();

private:
    DbResult missing(const QString& statement) const;
    DbResult run(const QString& statement) const;
    // A refusal when the file has no write permission bits (root included).
    std::optional<DbResult> readOnlyRefusal(const QString& statement) const;
    DbResult firstText(const QString& query, QString* value) const;

    QString path_;
    std::array<QString, 7> hex_;
    // The colours as last loaded or saved.
    std::array<QString, 7> settledHex_;
};
