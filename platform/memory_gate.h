#pragma once
// Memory that work running on several threads at once may hold together.
// Each piece of work asks for what it is about to take (a file it reads
// whole, the pixels it decodes) before it takes it, and waits until that
// fits beside what the others hold; a request larger than the whole budget
// waits until it is alone. A batch of usual photos never waits; one of huge
// files works on one or two at a time instead of running the machine out of
// memory.
#include <QtGlobal>

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace plat {

class MemoryGate {
public:
    explicit MemoryGate(qint64 budget)
        : budget_(budget)
    {
    }

    qint64 budget() const { return budget_; }

    // What the gate's holders hold now, the most they held at once, and how
    // many requests are waiting for room.
    qint64 held() const
    {
        std::lock_guard lock(mutex_);
        return held_;
    }
    qint64 peak() const
    {
        std::lock_guard lock(mutex_);
        return peak_;
    }
    int waiting() const
    {
        std::lock_guard lock(mutex_);
        return waiting_;
    }

    // A share of the budget, held until destroyed; 0 bytes hold nothing.
    class Hold {
    public:
        Hold(MemoryGate& gate, qint64 bytes)
            : gate_(gate)
            , bytes_(std::max<qint64>(0, bytes))
        {
            if (bytes_ == 0)
                return;
            std::unique_lock lock(gate_.mutex_);
            ++gate_.waiting_;
            gate_.freed_.wait(lock, [&] { return gate_.held_ == 0 || gate_.held_ + bytes_ <= gate_.budget_; });
            --gate_.waiting_;
            gate_.held_ += bytes_;
            gate_.peak_ = std::max(gate_.peak_, gate_.held_);
        }
        ~Hold()
        {
            if (bytes_ == 0)
                return;
            {
                std::lock_guard lock(gate_.mutex_);
                gate_.held_ -= bytes_;
            }
            gate_.freed_.notify_all();
        }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        MemoryGate& gate_;
        qint64 bytes_;
    };

private:
    qint64 budget_;
    qint64 held_ = 0;
    qint64 peak_ = 0;
    int waiting_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable freed_;
};

} // namespace plat
