#pragma once
// A folder of real photos named like a photographer's ("O'Brien boda"), its
// working catalogue, fresh settings and a fake main window to host the tool
// windows under test.
#include "services/CatalogueService.h"
#include "tests/support/catalogue_builder.h"
#include "tests/support/fake_tool_host.h"
#include "tests/support/installed_config.h"
#include "tests/support/photo_factory.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/wait_until.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tools_testing {

using testing_support::CatalogueRow;
using testing_support::FakeToolHost;
using testing_support::PhotoRecipe;
using testing_support::ScriptedDialogs;

class ToolWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_FALSE(testing_support::installFreshConfig().isEmpty());
        folder = dir.path() + QStringLiteral("/O'Brien boda");
        ASSERT_TRUE(QDir().mkpath(folder));
        catalogueFile = dir.path() + QStringLiteral("/QXFileList-1");
        ScriptedDialogs::instance().clear();
    }

    void TearDown() override
    {
        EXPECT_TRUE(ScriptedDialogs::instance().scriptEmpty()) << "answers left unused";
        ScriptedDialogs::instance().clear();
    }

    QString photo(const QString& name) const { return folder + QLatin1Char('/') + name; }

    // Writes these photos (real JPEG unless the recipe says otherwise) and a
    // catalogue listing them in this order with these labels.
    struct Entry {
        Entry(QString n, PhotoRecipe r = {}, QString c = QStringLiteral("NEGRO"))
            : name(std::move(n))
            , recipe(std::move(r))
            , color(std::move(c))
        {
        }
        QString name;
        PhotoRecipe recipe;
        QString color;
    };
    void makeFolder(const std::vector<Entry>& entries)
    {
        std::vector<CatalogueRow> rows;
        QStringList paths;
        qint64 order = 0;
        for (const Entry& e : entries) {
            const QString path = photo(e.name);
            ASSERT_TRUE(testing_support::makePhoto(path, e.recipe));
            rows.push_back({path, QFile(path).size(), e.color, order++, 0});
            paths << path;
        }
        ASSERT_TRUE(testing_support::buildCatalogue(catalogueFile, rows));
        makeHost();
        host->photos = paths;
        host->folder = folder;
    }

    void makeHost()
    {
        host = std::make_unique<FakeToolHost>(catalogueFile);
        ASSERT_TRUE(host->catalogue().reloadMarks());
    }

    // The label of a photo as the catalogue file holds it (read afresh).
    QString storedLabel(const QString& path) const
    {
        CatalogueService fresh;
        fresh.setPath(catalogueFile);
        EXPECT_TRUE(fresh.reloadMarks());
        return fresh.marksOf(path).color;
    }

    bool storedUnsaved() const
    {
        CatalogueService fresh;
        fresh.setPath(catalogueFile);
        bool unsaved = false;
        EXPECT_TRUE(fresh.readUnsaved(&unsaved));
        return unsaved;
    }

    QTemporaryDir dir;
    QString folder;
    QString catalogueFile;
    std::unique_ptr<FakeToolHost> host;
};

} // namespace tools_testing
