// The automatic parts loader of the lathe: a gantry with its own axes U, V
// and W (axes 6, 7, 8), two grippers on a rotator and its own door. Part
// programs write its positions and command into #3200-#3213, G159 hands the
// command to the background sequence, G160 and G161 bring the loader into
// the machine and out again, M164 turns the grippers. This area owns those
// variables, the codes as queued command blocks and their execution, the
// door interlock of every tick, the sequence with the loader axes and the
// gripper rotator, and the loader page. CNC thread. Battery-backed:
// `grid_operations` and the ten loader cells (bbu_layout.h).
#pragma once
#include <cstdint>

inline constexpr int32_t PARTS_LOADER_VAR_FIRST = 3200;
inline constexpr int32_t PARTS_LOADER_VAR_LAST = 3213;
inline constexpr int16_t parts_loader_cell_count = 10;

// Entries of loader_targets, in axis units (0.0001 in or 0.001 mm).
enum loader_target : int16_t {
  TARGET_U_HOME, TARGET_V_HOME, TARGET_W_HOME,
  TARGET_U_PICKUP, TARGET_V_PICKUP, TARGET_W_PICKUP,
  TARGET_U_PUTAWAY, TARGET_V_PUTAWAY, TARGET_W_PUTAWAY,
  TARGET_W_ROTATE,
};

// Values of the loader's 'T' blocks (block code 100) and its door block.
inline constexpr int32_t LOADER_T_G159 = 159;       // start the background sequence
inline constexpr int32_t LOADER_T_G160 = 160;       // the loader into the machine (controller command 113)
inline constexpr int32_t LOADER_T_G161 = 161;       // the loader is outside
inline constexpr int32_t LOADER_T_INSIDE = 162;     // the loader is inside (last block of G160)
inline constexpr int32_t LOADER_T_ROTATE = 164;     // M164: rotate the grippers (controller command 112)
inline constexpr int16_t LOADER_DOOR_CODE = 485;    // class 'M': the loader door, 1 open, -1 close

// Sequence steps besides the two tables (101-123 pick-up, 201-217 put-away).
inline constexpr int16_t LOADER_STEP_PAUSE = 1000;

// --- state (RAM, 0 at start) ---
extern int32_t loader_targets[10];           // the working targets of the sequence, by loader_target
extern int16_t loader_command;               // 1-5, taken from #3207 at G159
extern int16_t loader_rotator_wait_position; // taken from #3203 at G159
extern int16_t loader_step;                  // step of the background sequence, 0 idle
extern int16_t loader_saved_step;            // the step the pause resumes at
extern int16_t loader_busy;                  // 1 while a command runs
extern int16_t loader_gripper_select;        // 0 gripper 1, 1 gripper 2
extern int16_t loader_gripper_timer;         // calls left after a gripper opened or closed
extern int16_t loader_g160_active;           // 1 from G160 until G161
extern int16_t loader_inside;                // 1 from the executed end of G160 until G161 executes
extern int16_t parts_loader_axes_moved;      // 1 once G159-G161 moved the loader axes, until a G28 homes them
extern int16_t raw_gripper_mode;             // RAW GRIPPER: 0 OD clamp, 1 ID clamp (the GRID PATTERN screen sets it)
extern int16_t finish_gripper_mode;          // FINISH GRIPR: the same for gripper 2
// The gripper rotator.
extern int16_t rotator_position;             // 0-7 counted from home, -1 lost
extern int16_t rotator_state;                // 0 idle, 1 start, 2 leaving a mark, 3 seeking a mark, 101/102 home search, 103 settling
extern int16_t rotator_target;               // the position being sought
extern int16_t rotator_step_direction;       // -1, 0, 1
extern int16_t rotator_timer;                // calls left for the awaited event
extern int16_t rotator_state_shown;          // the state as the loader page shows it
extern int16_t rotator_jog_state;            // the rotate key: 0 idle, 1 one index step, 2 find home
extern int32_t rotator_jog_deadline;         // tick after which the jog looks for the next mark
// The loader page.
extern int16_t loader_page_row;              // the selected row: 4-6, 8-10, 12-15

// --- battery-backed words ---
int16_t& grid_operations();                  // NUM OF OPS of the grid pattern
int32_t* parts_loader_cells();               // the ten cells, in cell order

// --- variables #3200-#3213 ---
// The variable as a float: a position cell / 10000, a count cell unchanged;
// 0 for a number without a cell.
float get_parts_loader_variable(int32_t number);
// Stores value x 10000 (positions) or value (counts), truncated; 1 when
// stored, except #3203, which gives 0; 0 for a number without a cell or a
// value whose stored form does not fit 32 bits (nothing stored).
int16_t set_parts_loader_variable(int32_t number, float value, int16_t from_transfer);

// --- codes (interpretation time) ---
// G159: the cells into loader_targets and the command (used once); nothing while busy.
void load_parts_loader_targets();
// G159, G160 or G161 as command blocks; 0.
int16_t queue_loader_g_code(int16_t code);
void queue_loader_t_block(int32_t value);            // a 'T' block with the value, committed
void queue_rotate_grippers_block(int32_t position);  // M164 P: value 164, the position as second value
int16_t queue_loader_door_block(int16_t direction);  // the code-485 door block, 1 open, -1 close; 0

// --- run time ---
void execute_loader_t_code(int16_t value);   // the executor's step of 'T' values 159-162
// The door waits (no caller but the tests): 1 when the door reached its
// switch or its deadline passed (alarm 1002), else 0.
int16_t wait_loader_door_open();
int16_t wait_loader_door_closed();
int16_t check_loader_door_deadline(int16_t arrived);
// -1 while the loader is inside and its door is not open (alarm 1128 on a
// SAFETY CIRCUIT machine), else 0; the tick posts alarm 459 on -1.
int16_t check_loader_door();
void stop_parts_loader();                    // the emergency stop: sequence, busy and inside words cleared

// --- sequence, axes and rotator ---
// U, V or W to target (axis units): wait 0 commands the move and gives 0;
// otherwise 1 once the axis stands within 100 counts, else 0 (the move
// commanded again when it stopped short). Alarm 460 for another letter.
int16_t move_loader_axis(int16_t letter, int32_t target, int16_t wait);
void stop_loader_axis(int16_t axis);         // the axis stops on its braking ramp
void drive_rotator_motor(int16_t direction); // outputs 8 (negative) and 9 (positive)
// target >= 0 starts a positioning, -1 polls, below -1 loses the position.
// 0 while working, 1 at the target, -461 on a failure.
int16_t run_rotator(int16_t target);
void run_rotator_jog();                      // the rotate key's jog, once per tick
int16_t run_parts_loader_sequence();         // one step of the background sequence (no caller but the tests)

// --- the loader page ---
void run_parts_loader_page();                // handles current_key, then draws; key 1 resets the row
void draw_loader_page_value(int16_t column, int16_t row, int16_t width, int16_t selected, int32_t value,
                            int16_t decimals);
// The input line as a number of decimals implied decimals into out; 1, or
// -1 on a parse error (out unchanged).
int16_t parse_loader_page_number(int16_t decimals, int32_t* out);

// Put this area's RAM words back to their values at program start.
void reset_parts_loader_words();           // codes, variables and the sequence's words
void reset_parts_loader_sequence_words();  // the rotator and its jog
void reset_parts_loader_page_words();      // the page's row
