// Spindle, gear and tool functions as the machine core sees them: the
// spindle state words, the gear state and the tool release. CNC thread.
#pragma once
#include <cstdint>

extern int16_t spindle_state;         // spindle sequence state; 1..19 running steps, 20 stopping
extern int16_t spindle_command_word;  // spindle command word; bit 0x40 while a spindle command runs
extern int16_t spindle_direction;     // remembered spindle direction, 0 stopped
extern int16_t gear_state;            // 42 high, 41 low, 0 unknown
extern int16_t gear_shift_running;    // non-zero while a gear shift runs
extern int16_t tool_release_active;   // non-zero while the tool-release sequence runs
extern int16_t spindle_check_pending;
extern uint16_t commanded_spindle_speed;  // the programmed spindle speed, rpm
extern int16_t commanded_spindle_direction;  // what the keys or the executor ask of the spindle: 2 forward, 4 reverse, 0 stop

// Clears the spindle sequence words of a program run (spindle check, directions, sequence word).
void clear_spindle_sequence_words();
// Clears the executing block's spindle bits.
void clear_executing_spindle_bits();
// -1 when a manual machine function may act now (the machine is at rest, or a
// running cycle stands at a single-block stop), else 0.
int16_t manual_function_allowed();
// Switches the spindle to its commanded direction (the end of a door hold, the resume from a feed hold).
void apply_manual_spindle_command();
// Supervision step of the tool release button.
void run_tool_release();
// The timed tool-release step of COMMON SWITCH 2 bit 0x100000.
void run_tool_release_step();
// Tool changer's position check at power-up and zero return.
void check_tool_changer_power_up();

// The speed an S block may command: 0 for a negative speed (queuing special
// block 199), else at most the gear's maximum.
int32_t limit_spindle_speed(int32_t speed);
// Queues the spindle-running check when one is pending; 0.
int16_t flush_pending_sync_block();

// --- the spindle words of a program (interpretation time, queued as blocks) ---
// -1 when the tool is clamped (the draw-bar inputs and the tool-unclamp output agree), else 0.
int16_t is_tool_clamped();
// M03 (3), M04 (4), M05 (5): the direction outputs as output blocks, spindle_direction 1, -1 or 0.
void run_spindle_command(int16_t code);
// Both direction outputs off and the synchronisation block; the spindle-orient state cleared.
void queue_spindle_stop();
// The gear change the speed asks for (unless DISABLE GEAR BOX), then the speed block; 0.
int16_t queue_spindle_speed_word(int32_t speed);

// Puts this area's RAM words back to their values at program start.
void reset_spindle_words();
