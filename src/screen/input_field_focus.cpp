// The input field that has the operator's typing, as the CANCEL key sees it.
// CNC thread.
#include "screen/input_field_focus.h"

// No input field of this control keeps an edit timer or a cancel operation
// of its own: the input line's editor erases the character, so CANCEL has no
// field to act on here.
void cancel_active_input_field() {}
