#pragma once
// Whether the installed settings database (QXConfig.db) and the language
// database it names can be used at all. The program cannot run without
// them; when one is missing or damaged the user gets one message that names
// the file and says how to get a working one back, and the program ends.
#include <QString>

#include <optional>

struct InstallationProblem {
    enum class Kind {
        SettingsMissing, // no settings file
        SettingsDamaged, // not a database, damaged, or without the tables and rows the program reads
        LanguageMissing, // the active language's database is not there
        LanguageDamaged, // the active language's database cannot answer
        InUse,           // another program holds the settings (or the language) file's lock: nothing wrong with it
    };
    Kind kind = Kind::SettingsMissing;
    QString file;   // the file at fault
    QString detail; // SQLite's words, or what is missing
};

// Checks both files the way the program reads them. Nothing is shown.
std::optional<InstallationProblem> checkInstallation(const QString& settingsFile, const QString& programFolder);

// The active language's database (programFolder + its `ruta`), or the
// problem that keeps it from being known. Nothing is shown. While another
// program holds the settings file's lock, the language found last time is
// the answer (after a short wait); only before one was ever found is that
// an InUse problem.
QString activeLanguageFile(const QString& settingsFile, const QString& programFolder,
                           std::optional<InstallationProblem>* problem);

// What the user is told, in Spanish and English (no language can be looked
// up when the files are broken).
QString installationMessage(const InstallationProblem& problem);

// Shows installationMessage once and ends the process at once with exit code 1.
[[noreturn]] void endForInstallation(const InstallationProblem& problem);

// As endForInstallation, except for a file another program holds: its
// message offers Retry, and the call returns when the user chose it (Cancel
// ends the process).
void tellInstallationProblem(const InstallationProblem& problem);

// Checks the installation until it passes, telling each problem as above.
void ensureInstallation(const QString& settingsFile, const QString& programFolder);

// activeLanguageFile, telling a problem as above until there is none.
QString activeLanguageFileOrEnd(const QString& settingsFile, const QString& programFolder);
