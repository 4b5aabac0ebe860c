// The program-wide state of the tool windows' tests.
#include "tests/tools/tool_windows_state.h"

namespace {
const bool listed = testing_support::listToolWindows();
} // namespace
