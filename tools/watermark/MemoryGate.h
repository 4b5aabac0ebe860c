#pragma once
// Memory a batch's photos may hold at once. Each photo asks for what its
// decoding and encoding will need before it starts and waits until that fits
// beside the photos already at work; one larger than the whole budget waits
// until it is alone. A batch of 24-megapixel photos never waits; one of
// 150-megapixel photos works on two or three at a time instead of running
// the machine out of memory.
#include <QtGlobal>

#include <condition_variable>
#include <mutex>

namespace watermark {

class MemoryGate {
public:
    explicit MemoryGate(qint64 budget)
        : budget_(budget)
    {
    }

    class Hold {
    public:
        Hold(MemoryGate& gate, qint64 bytes)
            : gate_(gate)
            , bytes_(bytes)
        {
            std::unique_lock lock(gate_.mutex_);
            gate_.freed_.wait(lock, [&] { return gate_.held_ == 0 || gate_.held_ + bytes_ <= gate_.budget_; });
            gate_.held_ += bytes_;
        }
        ~Hold()
        {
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
    std::mutex mutex_;
    std::condition_variable freed_;
};

} // namespace watermark
