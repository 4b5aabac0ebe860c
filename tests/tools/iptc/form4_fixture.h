#pragma once
// The IPTC editor on a fake main window: real photos in a folder of the
// test, the grid's photos and selection as the test sets them, the program's
// texts, and every message answered from the test's script.
#include "services/SQLiteTraductor.h"
#include "services/msgbox/Form6_MsgBox.h"
#include "tests/support/fake_tool_host.h"
#include "tests/support/installed_config.h"
#include "tests/support/photo_factory.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/wait_until.h"
#include "tools/iptc/Form4_EdicionMetadatos.h"
#include "ui_Form4_EdicionMetadatos.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace form4_testing {

using testing_support::PhotoRecipe;
using testing_support::ScriptedDialogs;

class Form4Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(testing_support::installFreshConfig().isEmpty());
        ScriptedDialogs::instance().clear();
        ASSERT_TRUE(dir.isValid());
        host = std::make_unique<testing_support::FakeToolHost>();
        host->folder = dir.path();
        form = std::make_unique<TForm4>(*host);
        Form4 = form.get();
    }
    void TearDown() override
    {
        if (form && form->isVisible())
            form->done(0);
        testing_support::waitUntil([this] { return !form->isWriting(); }, 10000);
        Form4 = nullptr;
        form.reset();
        EXPECT_TRUE(ScriptedDialogs::instance().scriptEmpty());
    }

    // A photo in the test's folder, added to the grid.
    QString photo(const QString& name, const PhotoRecipe& recipe = {})
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(testing_support::makePhoto(path, recipe));
        host->photos << path;
        return path;
    }
    static PhotoRecipe titled(const QString& title)
    {
        PhotoRecipe recipe;
        recipe.iptc = {{meta::iptc::ObjectName, {title}}};
        return recipe;
    }

    // Shows the editor in grid mode and waits until the strip is filled.
    void showGrid()
    {
        form->show();
        ASSERT_TRUE(testing_support::waitUntil([this] { return !form->isFilling(); }));
    }
    void waitWritten()
    {
        ASSERT_TRUE(testing_support::waitUntil([this] { return !form->isWriting() && !form->isApplyingToAll(); }));
    }

    // Messages shown through the dialog door: (title, text).
    QList<std::pair<QString, QString>> messages() const
    {
        QList<std::pair<QString, QString>> out;
        for (const auto& s : ScriptedDialogs::instance().shown())
            if (s.kind == testing_support::Shown::MessageBox || s.kind == testing_support::Shown::Modal)
                out.append({s.title, s.text});
        return out;
    }
    static QString text(const char* key) { return SQLiteTraductor::SQLiteTraductor_GetText(4, QLatin1String(key)); }

    QTemporaryDir dir;
    std::unique_ptr<testing_support::FakeToolHost> host;
    std::unique_ptr<TForm4> form;
};

} // namespace form4_testing
