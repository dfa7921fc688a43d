// The input field that has the operator's typing, as the CANCEL key sees it:
// a field in its second mode restarts its 100-tick edit timer, otherwise the
// field's cancel operation runs and the edit timer is cleared. Runs on the
// CNC thread.
#pragma once

// KCANCEL with text in the input line: acts on the active input field, if any.
void cancel_active_input_field();
