#pragma once
// What the embedded browser needs from the process before it starts.

namespace maps {

// Before QApplication exists (the program's main): the browser shares the
// application's OpenGL contexts, and disableSandboxWhenRoot().
void prepareApplicationForBrowser();

// The browser's sandbox cannot run as root: only then it is turned off
// (QTWEBENGINE_DISABLE_SANDBOX), before the browser engine starts.
void disableSandboxWhenRoot();

} // namespace maps
