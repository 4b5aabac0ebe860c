#pragma once
// A GPX window on a fake main window, with a folder of photos and a track.
#include "geotag/gpx/Form27_GPX.h"
#include "geotag/gpx/Form34_AplicarGPX.h"
#include "services/SQLiteTraductor.h"
#include "tests/geotag/geotag_support.h"
#include "tests/support/fake_tool_host.h"
#include "tests/support/installed_config.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/wait_until.h"
#include "ui_Form27_GPX.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace geotag_testing {

inline QString Texto(int form, const char* key) { return SQLiteTraductor::SQLiteTraductor_GetText(form, QLatin1String(key)); }

class GpxWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(testing_support::installFreshConfig().isEmpty());
        testing_support::ScriptedDialogs::instance().clear();
        ASSERT_TRUE(QDir().mkpath(photos));
        host.folder = photos;
        window = std::make_unique<TForm27>(host);
        window->Timer1.setInterval(0); // no second's wait before the load in tests
        Form27 = window.get();
    }

    void TearDown() override
    {
        window->close();
        Form27 = nullptr;
        EXPECT_TRUE(testing_support::ScriptedDialogs::instance().scriptEmpty());
    }

    // Opens the window on a track and waits for the load and the photo scan.
    void open(const QByteArray& gpx)
    {
        ASSERT_TRUE(writeFile(track, gpx));
        window->AbreGPX(track);
        ASSERT_TRUE(settled());
    }

    bool settled()
    {
        return testing_support::waitUntil([&] { return !window->Cargando() && !window->Escaneando(); });
    }

    bool analyse()
    {
        window->Button1Click();
        return testing_support::waitUntil([&] { return !window->Analizando(); });
    }

    Ui::TForm27& ui() { return *window->ui; }

    QTemporaryDir dir;
    QString photos = dir.filePath(QStringLiteral("photos"));
    QString track = dir.filePath(QStringLiteral("track.gpx"));
    testing_support::FakeToolHost host;
    std::unique_ptr<TForm27> window;
};

} // namespace geotag_testing
