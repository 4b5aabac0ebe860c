// A program the kill tests start and then kill at a random moment: it runs
// one of the tools' engines on folders it is given, exactly as the windows
// run them, and says "started" on its standard output first.
//   orv_tool_child watermark-overwrite FOLDER PNG   every JPEG of FOLDER watermarked over itself
//   orv_tool_child import-move SOURCE DESTINATION   every file of SOURCE moved into DESTINATION
//   orv_tool_child export-resized SOURCE DESTINATION every JPEG of SOURCE exported at a smaller size
//   orv_tool_child stage-and-wait TARGET            a new content for TARGET staged beside it, then
//                                                   waiting (never put in place) until it is killed
#include "platform/dialogs.h"
#include "platform/staged_file.h"
#include "tools/export/ExportJob.h"
#include "tools/import/ImportCopier.h"
#include "tools/import/ImportPlan.h"
#include "tools/watermark/WatermarkBatch.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>

#include <unistd.h>

namespace {

QStringList filesOf(const QString& folder, const QStringList& filters)
{
    QStringList out;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(filters, QDir::Files, QDir::Name))
        out << dir.filePath(name);
    return out;
}

void sayStarted()
{
    std::puts("started");
    std::fflush(stdout);
}

int watermarkOverwrite(const QString& folder, const QString& png)
{
    watermark::Settings settings;
    settings.kind = watermark::Kind::Picture;
    settings.pngPath = png;
    settings.position = QStringLiteral("UL");
    settings.margin = 4;
    const QStringList photos = filesOf(folder, {QStringLiteral("*.jpg")});
    watermark::Batch batch;
    QString error;
    if (!batch.start(watermark::planBatch(photos, watermark::OutputMode::Overwrite, {}),
                     watermark::OutputMode::Overwrite, settings, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    sayStarted();
    batch.waitForFinished();
    return batch.summary().failed == 0 ? 0 : 1;
}

int importMove(const QString& source, const QString& destination)
{
    import::Copier copier;
    if (!copier.start(import::planImport(filesOf(source, {}), destination, true)))
        return 2;
    sayStarted();
    copier.waitForFinished();
    return copier.result().end == import::ImportEnd::Completed ? 0 : 1;
}

int exportResized(const QString& source, const QString& destination)
{
    QList<export_images::ExportItem> items;
    for (const QString& photo : filesOf(source, {QStringLiteral("*.jpg")}))
        items.append({photo, destination + QStringLiteral("/exp_") + QFileInfo(photo).fileName()});
    export_images::ExportSettings settings;
    settings.resize = true;
    settings.side = 300;
    export_images::ExportJob job(items, settings);
    bool failed = false;
    QObject::connect(&job, &export_images::ExportJob::failed, [&failed] { failed = true; });
    QObject::connect(&job, &export_images::ExportJob::finished, qApp, &QCoreApplication::quit);
    job.start();
    sayStarted();
    QCoreApplication::exec();
    return failed ? 1 : 0;
}

int stageAndWait(const QString& target)
{
    QString error;
    const plat::StagedFile staged = plat::StagedFile::fromBytes(target, QByteArray(4096, 'n'), &error);
    if (!staged.valid()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    sayStarted();
    for (;;)
        ::pause();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    plat::setDialogHandler(plat::makePrintingDialogs());
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QLatin1String("watermark-overwrite"))
        return watermarkOverwrite(args[2], args[3]);
    if (args.size() == 4 && args[1] == QLatin1String("import-move"))
        return importMove(args[2], args[3]);
    if (args.size() == 4 && args[1] == QLatin1String("export-resized"))
        return exportResized(args[2], args[3]);
    if (args.size() == 3 && args[1] == QLatin1String("stage-and-wait"))
        return stageAndWait(args[2]);
    std::fprintf(stderr, "usage: orv_tool_child watermark-overwrite FOLDER PNG | import-move SOURCE DESTINATION"
                         " | export-resized SOURCE DESTINATION | stage-and-wait TARGET\n");
    return 2;
}
