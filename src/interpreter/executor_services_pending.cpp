// Stand-ins for executor and keypad services whose records this system does
// not describe yet.
#include "interpreter/run_state.h"

// PENDING: mark the executor's block records 1..119 free (-1).
void mark_executor_records_free() {}
// PENDING: put the executor's modal word back to its default copy.
void restore_executor_modal_word() {}
// PENDING: blink the keypad busy lamp while busy_lamp_state is negative; drop a lamp request older than 250 ticks.
void update_keypad_busy_lamp() {}
