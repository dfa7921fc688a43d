// Stand-in for the active input field until the input-field widgets keep one.
#include "screen/input_field_focus.h"

// PENDING: with an active field: restart its 100-tick edit timer in its second mode, else run its cancel operation.
void cancel_active_input_field() {}
