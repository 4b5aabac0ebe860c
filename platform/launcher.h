#pragma once
// Starting other programs and handing files, folders and addresses to the desktop.
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

namespace plat {

class Launcher {
public:
    virtual ~Launcher() = default;
    // Starts a program without waiting for it; arguments are passed as they are (no shell).
    virtual bool startDetached(const QString& program, const QStringList& arguments, const QString& workingDir) = 0;
    // Starts a program and waits for it at most timeoutMs; false when it could not start or did not end in time.
    virtual bool runAndWait(const QString& program, const QStringList& arguments, int timeoutMs) = 0;
    // Opens a file, folder or address with the desktop's default program.
    virtual bool openUrl(const QUrl& url) = 0;
};

Launcher& launcher();
// nullptr restores the real launcher.
void setLauncher(std::unique_ptr<Launcher> launcher);

} // namespace plat
