// Spindle, gear and tool functions: the spindle blocks a program queues and
// the spindle-running check that follows them, gear choice and the speed
// limits of each gear, switching the spindle from the keys with its waits,
// the spindle-free and tool-clamp checks, the tool-release sequence, tool
// usage and tool life. CNC thread. The per-tool usage counts and limits are
// battery-backed (offsets/tool_life.h holds their views).
#pragma once
#include <atomic>
#include <cstdint>

// --- state ---
extern int16_t spindle_state;         // spindle sequence state; 1..19 running steps, 20 stopping
extern int16_t spindle_command_word;  // spindle command word; bit 0x40 while a spindle command runs
extern int16_t spindle_direction;     // 1 forward (M03), -1 reverse (M04), 0 stopped, as the blocks were queued
extern int16_t gear_state;            // 42 high, 41 low, 0 unknown
extern int16_t gear_shift_running;    // non-zero while a gear shift runs
extern int16_t spindle_check_pending; // -1: a spindle start was queued without its running check
extern uint16_t commanded_spindle_speed;  // the programmed spindle speed, rpm
// What the keys and the program ask of the spindle: 2 forward, 4 reverse, 0
// stop. The block executor sets it from each record it finishes (the
// program's direction when the record was queued), so CYCLE START at a stop
// brings back the spindle of the last M03, M04 or M05 that ran; a program
// stop's own spindle stop leaves it. Written on both threads.
extern std::atomic<int16_t> commanded_spindle_direction;
extern int16_t programmed_spindle_direction;  // the last M03 (2), M04 (4) or M05, M30, M02 (0) read; every queued record carries it

extern int32_t tool_release_state;     // 0 idle, 1 start, 2 pre-charge wait, 3 release, 4 held released
extern int32_t tool_release_deadline;  // tick of the present tool-release step
extern int16_t tool_release_active;    // -1 while the tool-release sequence runs
extern int16_t tool_release_requested; // 1 once the tool-release button or key asked for it
extern int16_t tool_release_mode;      // 2 while a program block runs the tool release
extern int16_t tool_life_limit;        // the usage limit in force for the tool in the spindle, 0 none
extern int16_t tool_life_expired;      // -1 when the spindle tool reached its usage limit
extern int8_t uncounted_tool_change;   // -1: the next count step does not count

// --- the spindle blocks of a program (interpretation time, queued as blocks) ---
// M03 (3), M04 (4), M05 (5): the direction outputs as output blocks, with the
// running check between a reversal and the new direction; spindle_direction 1, -1 or 0.
void run_spindle_command(int16_t code);
// Both direction outputs off and the running check; spindle_direction 0.
void queue_spindle_stop();
// The timed spindle-running check: a 'T' 180 block of device step 10158.
void queue_spindle_check_block();
// Queues the running check when one is pending; 0.
int16_t flush_pending_sync_block();
// The tool-release step of a program block ('T' 180, device 10159); tool_release_mode 2.
void queue_tool_release_step();
// The gear change the speed asks for (unless DISABLE GEAR BOX or the block's
// own M41/M42 says otherwise), then the speed block; 0.
int16_t queue_spindle_speed_word(int32_t speed);

// --- speed limits ---
// The speed an S block may command: 0 for a negative speed (queuing special
// block 199), else at most the maximum of the gear the blocks chose.
int32_t limit_spindle_speed(int32_t speed);
// The same limits for a speed given now: a negative speed posts alarm 199 and
// gives 0; the maximum follows the low-gear sensor.
int32_t clamp_spindle_speed(int32_t speed);
// The spindle scale while the door is open: at most MAX DOOR OPN SP RPM.
void limit_door_open_spindle_speed();

// --- the spindle from the keys ---
// 0 when the spindle may be switched; -1 when refused (its message shown).
int16_t check_spindle_free();
// Switches the spindle to commanded_spindle_direction and waits for it.
void apply_manual_spindle_command();
// The spindle stop of the machine supervisions (door, lubrication, brake oil):
// on the MILL the changer's orient-state clear (direction words stopped too);
// on the LATHE both drive direction outputs off, spindle_direction left as it is.
void stop_spindle_for_supervision();
// -1 when a manual machine function may act now, else 0.
int16_t manual_function_allowed();
// -1 when the tool is clamped (draw-bar inputs and the tool-release output agree), else 0.
int16_t is_tool_clamped();

// --- tool release ---
// The tool-release button and key: refusals, then the sequence starts.
void request_tool_release();
// One step of the tool-release sequence; every pass.
void run_tool_release();

// --- tool usage and life ---
// A tool number with its entry in the per-tool tables (1..200).
inline bool tool_index_valid(int16_t tool) { return tool >= 1 && tool <= 200; }
// The count step of a tool change: tool_life_expired for changer types 5, 6, 10, else 1.
int16_t count_tool_usage();
// Sets tool_life_limit for the tool in the spindle (its group's limit when called by group).
void load_tool_life_limit();

// --- reset ---
// Clears the spindle sequence words of a program run (spindle check, directions, sequence word).
void clear_spindle_sequence_words();
// Clears the executing block's spindle bits.
void clear_executing_spindle_bits();
// Puts this area's RAM words back to their values at program start.
void reset_spindle_words();
