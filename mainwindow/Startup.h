#pragma once
#include <functional>
#include <vector>

class QWidget;

// One window the program creates at start-up, in the order of the table.
struct StartupWindow {
    const char* name;
    std::function<void()> create; // creates the window and stores it in its global
};

// Every window of the program, main window first.
const std::vector<StartupWindow>& StartupWindows();

// The program's entry: splash, windows in order, message loop. Returns 0.
int wWinMain(int argc, char** argv);
// The part of start-up after the application object exists (exception guard included).
int RunStartup();
