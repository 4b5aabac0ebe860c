#pragma once
// Test set-up shared by the text lookup and message box tests: the configuration
// database of a fresh installation in the data folder, and ways to change it.
#include "platform/dialogs.h"
#include "services/ProcesosImagen.h"
#include "services/SQLiteControl.h"
#include "services/SettingsStore.h"
#include "services/SqlQuote.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstdio>

namespace traductor_test {

inline QString configPath() { return SettingsStore::defaultPath(); }

// Copies the configuration database the build installs beside the program into the data folder.
inline void installConfig()
{
    const QString source = QCoreApplication::applicationDirPath() + QStringLiteral("/QXConfig.db");
    ASSERT_TRUE(QDir().mkpath(ProcesosImagen::Dame_ExePath()));
    QFile::remove(configPath());
    ASSERT_TRUE(QFile::copy(source, configPath())) << source.toStdString();
    QFile::setPermissions(configPath(), QFile::ReadOwner | QFile::WriteOwner);
}

inline void execConfig(const QString& statement)
{
    ASSERT_TRUE(SQLiteControl::SQLite_Exec(configPath(), statement)) << statement.toStdString();
}

// Makes the language of that name the only active one.
inline void activate(const QString& idioma)
{
    execConfig(QStringLiteral("UPDATE idiomas SET activo = CASE WHEN idioma=") + SqlText(idioma)
               + QStringLiteral(" THEN '1' ELSE '0' END"));
}

inline void setRuta(const QString& idioma, const QString& ruta)
{
    execConfig(QStringLiteral("UPDATE idiomas SET ruta=") + SqlText(ruta) + QStringLiteral(" WHERE idioma=")
               + SqlText(idioma));
}


} // namespace traductor_test
