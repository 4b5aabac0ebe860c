#pragma once
#include <QString>

#include <functional>
#include <vector>

class QWidget;

// One window the program creates at start-up, in the order of the table.
struct StartupWindow {
    const char* name;
    std::function<QWidget*()> create; // creates the window, stores it in its global and returns it
    std::function<QWidget*()> current = {}; // the window in its global now (nullptr before its creation)
};

// Every window of the program, main window first.
const std::vector<StartupWindow>& StartupWindows();

// The window of the start-up table with that class name ("TForm13") as its
// global holds it now; nullptr for no such window or before its creation.
QWidget* VentanaDeArranque(const QString& name);

// The window created first at start-up (the main window); nullptr before that.
QWidget* MainForm();

// Start-up up to the message loop: the splash, the "Carbon" style, the title, and
// every window of `windows` in order with one splash step each, then the splash is
// gone. Returns the main window, or nullptr when an exception ended start-up (its
// message has been shown and the windows after it were not created).
QWidget* PrepareStartup(const std::vector<StartupWindow>& windows);

// PrepareStartup, then shows the main window and runs the message loop until the
// main window closes. Always returns 0.
int RunStartup(const std::vector<StartupWindow>& windows = StartupWindows());

// The program's entry: the application object, then RunStartup.
int wWinMain(int argc, char** argv);
