#pragma once
#include "tests/support/wait_until.h"
// A main window on fresh settings, with helpers to make photo folders, run the
// indexing to its end and read the working catalogue back.
#include "mainwindow/Unit1.h"
#include "platform/file_kinds.h"
#include "services/ProcesosImagen.h"
#include "services/SQLiteControl.h"
#include "services/SqlQuote.h"
#include "tests/mainwindow/unit1_test_access.h"
#include "tests/support/installed_config.h"
#include "tests/support/photo_factory.h"
#include "tests/support/scripted_dialogs.h"
#include "ui_Unit1.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <vector>

namespace unit1_testing {

struct CatalogRow {
    qint64 id;
    QString path;
    QString size;
    QString color;
    qint64 order;
    qint64 stars;
    QString orderType; // SQLite's storage class of Orden
    bool operator==(const CatalogRow&) const = default;
};

inline void PrintTo(const CatalogRow& r, std::ostream* os)
{
    *os << "{" << r.id << ", " << r.path.toStdString() << ", " << r.size.toStdString() << ", "
        << r.color.toStdString() << ", " << r.order << ", " << r.stars << ", " << r.orderType.toStdString() << "}";
}

// Every row of IndiceFicheros in Id order.
inline std::vector<CatalogRow> readCatalog(const QString& database)
{
    std::vector<CatalogRow> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(database.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        ADD_FAILURE() << "cannot open " << database.toStdString();
        return rows;
    }
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT Id, Path_Imagen, Size, Color, Orden, Puntos, typeof(Orden) FROM IndiceFicheros ORDER BY Id",
                       -1, &st, nullptr);
    auto text = [&](int c) { return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c))); };
    while (st && sqlite3_step(st) == SQLITE_ROW)
        rows.push_back({sqlite3_column_int64(st, 0), text(1), text(2), text(3), sqlite3_column_int64(st, 4),
                        sqlite3_column_int64(st, 5), text(6)});
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
}

// The smallest real photo of a kind the window reads: a JPEG or TIFF the
// information panel and the decoders accept. Empty for other kinds.
inline const QByteArray& smallPhotoBytes(plat::FileKind kind)
{
    static const QByteArray jpeg = testing_support::photoBytes({});
    static const QByteArray tiff = [] {
        testing_support::PhotoRecipe recipe;
        recipe.format = testing_support::PhotoRecipe::Format::Tiff;
        recipe.size = QSize(8, 6);
        return testing_support::photoBytes(recipe);
    }();
    static const QByteArray none;
    return kind == plat::FileKind::Jpeg ? jpeg : kind == plat::FileKind::Tiff ? tiff : none;
}

// A photo file. JPEG and TIFF names get a real small picture followed by
// `bytes` bytes of padding (readers stop at the picture's end), so photos of
// a folder still differ in size the way a test lays them out; other names
// get `bytes` bytes. photoFileSize() gives the size that results.
inline void writeFile(const QString& path, int bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(smallPhotoBytes(plat::fileKind(path)));
    f.write(QByteArray(bytes, 'x'));
}

inline qint64 photoFileSize(const QString& name, int bytes)
{
    return smallPhotoBytes(plat::fileKind(name)).size() + bytes;
}

// A folder of `count` empty photos p0000.jpg, p0001.jpg, ...
inline void makePhotos(const QString& folder, int count)
{
    QDir().mkpath(folder);
    for (int i = 0; i < count; ++i)
        writeFile(folder + QStringLiteral("/p%1.jpg").arg(i, 4, 10, QLatin1Char('0')), 0);
}

// Grid item `index` as the grid paints it, in a 290 x 300 cell on white.
inline QImage paintedCell(TForm1& w, int index)
{
    QImage image(290, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    TForm1TestAccess::ImageEnFolderMView1ImageDraw(w, painter, QRect(0, 0, 290, 300), index);
    painter.end();
    return image;
}

// The middle of the colour band of grid item `index` (white: no band).
inline QColor bandPixel(TForm1& w, int index) { return paintedCell(w, index).pixelColor(145, 300 - 25); }

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(testing_support::installFreshConfig().isEmpty());
        testing_support::ScriptedDialogs::instance().clear();
        ASSERT_TRUE(root.isValid());
    }

    void TearDown() override
    {
        if (window)
            TForm1TestAccess::Timer1(*window).stop();
        Form1 = nullptr;
        window.reset();
    }

    QString config() const { return SettingsStore::defaultPath(); }

    void setSetting(const QString& column, const QString& value)
    {
        ASSERT_TRUE(SQLiteControl::SQLite_Exec(config(), QStringLiteral("UPDATE configuracion SET ") + column
                                                             + QLatin1Char('=') + SqlText(value)));
    }

    QString setting(const QString& column)
    {
        return SQLiteControl::SQLite_Query(config(), QStringLiteral("SELECT ") + column + QStringLiteral(" FROM configuracion"));
    }

    QString folder(const QString& name) const
    {
        const QString path = root.path() + QLatin1Char('/') + name;
        QDir().mkpath(path);
        return path;
    }

    TForm1& makeWindow(const QStringList& arguments = {})
    {
        window = std::make_unique<TForm1>();
        Form1 = window.get();
        TForm1TestAccess::Argumentos(*window) = arguments;
        return *window;
    }

    // Runs the event loop until the indexing of the current folder has ended.
    void finishIndexing()
    {
        ASSERT_TRUE(testing_support::waitUntil([this] { return !TForm1TestAccess::isIndexing(*window); }, 60000))
            << "indexing did not end";
    }

    // What the window showed through the dialog door with this title.
    int shownWithTitle(const QString& title) const
    {
        int n = 0;
        for (const auto& s : testing_support::ScriptedDialogs::instance().shown())
            if (s.title == title)
                ++n;
        return n;
    }

    QStringList memoLines() const
    {
        return TForm1TestAccess::ui(*window)->Memo1->toPlainText().split(QLatin1Char('\n'));
    }

    QTemporaryDir root;
    std::unique_ptr<TForm1> window;
};

} // namespace unit1_testing
