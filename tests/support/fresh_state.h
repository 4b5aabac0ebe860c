#pragma once
// Every test of a test program starts as if it were the program's only test
// (as ctest runs it): empty configuration, data, home and temporary folders,
// the environment the test main set, the dialog, sound and launcher doubles
// with nothing scripted or recorded, no work left in the thread pools, and
// the program-wide state each test program lists here put back.
#include <QString>

#include <functional>

namespace testing_support {

// A piece of program-wide state (a window's global, a static flag). `changed`
// tells whether it differs from how a fresh process has it; `reset` puts it
// back. Listed state is put back before every test; what a test must give
// back itself (a window's global still set after the test) also fails it.
struct ProgramState {
    QString name;
    std::function<bool()> changed;
    std::function<void()> reset;
    bool testMustRestore = false;
};

// Adds state to the list for every test of this program; returns true so a
// file of a test program can list its state from a static initialiser.
bool listProgramState(ProgramState state);

// A window's global (Form3, ...): a test that sets it clears it again before
// it ends, and deletes the window it made.
template <class Window>
bool listWindowGlobal(const char* name, Window*& global)
{
    return listProgramState({QLatin1String(name), [&global] { return global != nullptr; },
                             [&global] { global = nullptr; }, true});
}

// Program-wide state with a known starting value, put back before every test.
template <class Value>
bool listStartingValue(const char* name, Value& variable, Value start)
{
    return listProgramState({QLatin1String(name), [&variable, start] { return variable != start; },
                             [&variable, start] { variable = start; }, false});
}

// Clears every listed window global (after a test has deleted, or before it
// deletes, the windows they point to).
void clearWindowGlobals();

// Installs the fresh start before every test, given the folder of the test
// main's folders (their contents go before each test); empty in a death
// test's child, which runs beside its parent in the parent's folders.
void installFreshState(const QString& root);

// Removes a folder and everything under it, whatever bytes its names hold
// (QDir cannot remove names that are not UTF-8). False when something stayed.
bool removeTree(const QString& path);

} // namespace testing_support
