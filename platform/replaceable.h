#pragma once
#include <memory>

namespace plat {

// A program-wide service that tests may swap for a double; the real one is
// made on first use and comes back when nullptr is installed.
template <class Interface, class Real>
class Replaceable {
public:
    static Interface& get() { return *slot(); }
    static void set(std::unique_ptr<Interface> replacement)
    {
        slot() = replacement ? std::move(replacement) : std::make_unique<Real>();
    }

private:
    static std::unique_ptr<Interface>& slot()
    {
        static std::unique_ptr<Interface> instance = std::make_unique<Real>();
        return instance;
    }
};

} // namespace plat
