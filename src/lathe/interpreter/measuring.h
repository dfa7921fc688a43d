// The LATHE's measuring and small codes of the non-modal dispatcher: the skip
// move G31, the tool and work-offset measuring moves G35, G36 and G136, the
// automatic tool length measuring G37, the B-axis move G131, the position
// output G102 and the smoothness value of G187. A refusal sets
// pending_stop_code; a measuring move is one feed block marked "EXT" and
// "SKP" after which the read-ahead waits for the executor (sync_marker_wait
// holds the code). CNC thread, inside the read-ahead.
#pragma once
#include <cstdint>

// Each returns 0, or -1 after a refusal (the stop code is set).
int16_t handle_g31_skip();
int16_t handle_g35_measure();
int16_t handle_g36_measure(int16_t code);  // 36 or 136
int16_t handle_g37_measure();
int16_t handle_g131();
int16_t handle_g102_output();
// value: the E word, or setting 85 MAX CORNER ROUNDING without E; 0..2500.
int16_t handle_g187(int32_t value);
