#pragma once
// A folder of grey photos and a red PNG mark, as the watermark batch's tests
// set them up, and a batch run to its end.
#include "tests/support/photo_factory.h"
#include "tools/watermark/WatermarkBatch.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace watermark_testing {

class WatermarkPhotos : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        photos = dir.filePath(QStringLiteral("fotos"));
        QDir().mkpath(photos);
        QImage png(40, 20, QImage::Format_ARGB32);
        png.fill(QColor(255, 0, 0));
        pngPath = dir.filePath(QStringLiteral("mark.png"));
        ASSERT_TRUE(png.save(pngPath, "PNG"));
        settings.kind = watermark::Kind::Picture;
        settings.pngPath = pngPath;
        settings.position = QStringLiteral("UL");
        settings.margin = 4;
    }

    // A 160x120 grey photo unless the recipe asks for another size.
    QString photo(const QString& name, testing_support::PhotoRecipe recipe = {})
    {
        const QString path = photos + QLatin1Char('/') + name;
        if (recipe.size == QSize(64, 48))
            recipe.size = QSize(160, 120);
        recipe.colour = QColor(128, 128, 128);
        EXPECT_TRUE(testing_support::makePhoto(path, recipe));
        return path;
    }

    watermark::BatchSummary run(const QStringList& sources, watermark::OutputMode mode = watermark::OutputMode::Overwrite,
                                const QString& other = {})
    {
        watermark::Batch batch;
        QString error;
        EXPECT_TRUE(batch.start(watermark::planBatch(sources, mode, other), mode, settings, &error))
            << error.toStdString();
        EXPECT_TRUE(batch.waitForFinished(60000));
        return batch.summary();
    }

    QTemporaryDir dir;
    QString photos;
    QString pngPath;
    watermark::Settings settings;
};

} // namespace watermark_testing
