#pragma once
// Moments inside a rewrite of a photo, for tests that need something to
// happen between the writer's read and its rename, without timing: the
// commit probe (plat::setRewriteCommitProbe) runs a test's step there, such
// as another program's save or a second writer of ours started then.
#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace testing_support {

// While it lives, `step` runs in the first rewrite's commit that reaches the
// probe (on that writer's thread, with the photo's name), once.
class AtFirstRewriteCommit {
public:
    explicit AtFirstRewriteCommit(std::function<void(const QString& target)> step);
    ~AtFirstRewriteCommit();
    AtFirstRewriteCommit(const AtFirstRewriteCommit&) = delete;
    AtFirstRewriteCommit& operator=(const AtFirstRewriteCommit&) = delete;
    bool ran() const { return ran_->load(); }

private:
    std::shared_ptr<std::atomic<bool>> ran_;
};

// Another program saves `path` as programs do: the new bytes written to a
// file of its own beside it and renamed over it (a new file under the name).
[[nodiscard]] bool anotherProgramSaves(const QString& path, const QByteArray& bytes);

// A second writer of a photo on a thread of its own. Started while a first
// writer holds the photo, it is left once it waits for the photo's lock (or
// has ended, had it nothing to wait for): whatever the first writer does
// next, the second one has begun.
class SecondWriter {
public:
    SecondWriter(const QString& path, std::function<bool()> write);
    ~SecondWriter();
    SecondWriter(const SecondWriter&) = delete;
    SecondWriter& operator=(const SecondWriter&) = delete;
    // Waits for it to end; what `write` returned.
    bool succeeded();

private:
    std::atomic<bool> done_{false};
    std::atomic<bool> ok_{false};
    std::thread thread_;
};

} // namespace testing_support
