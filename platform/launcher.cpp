#include "platform/launcher.h"

#include "platform/replaceable.h"

#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QProcess>

namespace plat {
namespace {

class DesktopLauncher final : public Launcher {
public:
    bool startDetached(const QString& program, const QStringList& arguments, const QString& workingDir) override
    {
        return QProcess::startDetached(program, arguments, workingDir);
    }
    bool runAndWait(const QString& program, const QStringList& arguments, int timeoutMs) override
    {
        // One bound for starting and running together; a hung program is ended.
        const QDeadlineTimer deadline(timeoutMs);
        QProcess process;
        process.start(program, arguments);
        if (!process.waitForStarted(int(deadline.remainingTime())))
            return false;
        if (!process.waitForFinished(int(deadline.remainingTime()))) {
            process.kill();
            process.waitForFinished(1000);
            return false;
        }
        return true;
    }
    bool openUrl(const QUrl& url) override { return QDesktopServices::openUrl(url); }
};

using Door = Replaceable<Launcher, DesktopLauncher>;

} // namespace

Launcher& launcher() { return Door::get(); }

void setLauncher(std::unique_ptr<Launcher> launcher) { Door::set(std::move(launcher)); }

} // namespace plat
