#pragma once
// The windows start-up makes, gone again at the end of a test that made them.
#include "mainwindow/Startup.h"
#include "tests/support/fresh_state.h"

#include <QPointer>
#include <QWidget>

#include <vector>

namespace unit1_testing {

// Deletes every window of the start-up table that exists, the tool windows
// before the main window that hosts them, with every window's global cleared
// first (a window going must not reach the others through their globals).
// With `keepMain` the main window stays: a fixture that made it deletes it.
inline void deleteStartupWindows(bool keepMain = false)
{
    std::vector<QPointer<QWidget>> made;
    for (const StartupWindow& w : StartupWindows())
        if (!keepMain || &w != &StartupWindows().front())
            made.emplace_back(w.current ? w.current() : nullptr);
    testing_support::clearWindowGlobals();
    for (auto it = made.rbegin(); it != made.rend(); ++it)
        delete it->data();
}

} // namespace unit1_testing
