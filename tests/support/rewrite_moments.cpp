#include "tests/support/rewrite_moments.h"

#include "platform/file_write_lock.h"
#include "platform/staged_file.h"
#include "tests/support/file_checks.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace testing_support {

AtFirstRewriteCommit::AtFirstRewriteCommit(std::function<void(const QString& target)> step)
    : ran_(std::make_shared<std::atomic<bool>>(false))
{
    plat::setRewriteCommitProbe([ran = ran_, step = std::move(step)](const QString& target) {
        if (!ran->exchange(true))
            step(target);
    });
}

AtFirstRewriteCommit::~AtFirstRewriteCommit() { plat::setRewriteCommitProbe({}); }

bool anotherProgramSaves(const QString& path, const QByteArray& bytes)
{
    const QFileInfo info(path);
    const QString temporary = info.absolutePath() + QStringLiteral("/~other-program-") + info.fileName();
    if (!writeBytes(temporary, bytes))
        return false;
    return std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) == 0;
}

SecondWriter::SecondWriter(const QString& path, std::function<bool()> write)
    : thread_([this, write = std::move(write)] {
        ok_ = write();
        done_ = true;
    })
{
    while (!done_ && plat::FileWriteLock::waitingFor(path) == 0)
        std::this_thread::yield();
}

SecondWriter::~SecondWriter()
{
    if (thread_.joinable())
        thread_.join();
}

bool SecondWriter::succeeded()
{
    if (thread_.joinable())
        thread_.join();
    return ok_;
}

} // namespace testing_support
