// The program-wide state of qxcam's tests: its window.
#include "qxcam/Unit2.h"
#include "tests/support/fresh_state.h"

namespace {
const bool listed = testing_support::listWindowGlobal("Form2", Form2);
} // namespace
