// The parts loader's codes, variables and interlocks: the ten battery-backed
// cells behind #3200-#3213 with their scales, G159 copying them into the
// working targets, G159-G161 and M164 as queued command blocks and what
// those blocks do when the executor reaches them, the loader door block and
// its waits, and the door interlock that the supervision tick tests first on
// every pass. CNC thread, except `execute_loader_t_code`, which the block
// executor runs.
#include "lathe/devices/parts_loader.h"

#include <cmath>

#include "emulator/tick_count.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/bbu_layout.h"
#include "executive/block_builders.h"
#include "executive/controller_mailbox.h"
#include "executive/devices/auto_door.h"
#include "executive/discrete_io.h"
#include "executive/io_numbers.h"
#include "executive/machine_parameters.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "executive/switch_bits.h"
#include "interpreter/motion_queue.h"
#include "interpreter/machine_queries.h"
#include "lathe/control/command_blocks.h"

int32_t loader_targets[10];
int16_t loader_command;
int16_t loader_rotator_wait_position;
int16_t loader_step;
int16_t loader_saved_step;
int16_t loader_busy;
int16_t loader_gripper_select;
int16_t loader_gripper_timer;
int16_t loader_g160_active;
int16_t parts_loader_axes_moved;
int16_t loader_inside;
int16_t raw_gripper_mode;
int16_t finish_gripper_mode;

namespace {

// Controller commands of the loader.
constexpr int16_t CMD_LOADER_IN = 113;

// One row per variable with a cell: its number, its cell and whether the
// cell holds a position (value x 10000) or a whole count.
struct loader_cell_row {
  int32_t number;
  int16_t cell;
  bool position;
};
constexpr loader_cell_row loader_cell_table[parts_loader_cell_count] = {
    {3200, 0, true},   // U PICKUP POSITION
    {3201, 1, true},   // V PICKUP POSITION
    {3202, 2, true},   // W PICKUP POSITION
    {3208, 3, true},   // U PUTAWAY POSITION
    {3209, 4, true},   // V PUTAWAY POSITION
    {3205, 5, true},   // W PUTAWAY POSITION
    {3213, 6, true},   // U HOME POSITION
    {3207, 7, false},  // QDX COMMAND
    {3203, 8, false},  // ROTATOR WAIT POS
    {3204, 9, true},   // W ROTATE POSITION
};
constexpr float position_scale = 10000.0f;

const loader_cell_row* find_cell(int32_t number) {
  for (const loader_cell_row& r : loader_cell_table)
    if (r.number == number) return &r;
  return nullptr;
}

int32_t cell(int32_t number) { return parts_loader_cells()[find_cell(number)->cell]; }

bool safety_circuit() { return (common_switch_1() & CS1_SAFETY_CIRCUIT) != 0; }

// A loader door switch as active (1) or not: active low unless its INPUT INVERT bit is set.
int16_t door_switch(int16_t input, int32_t invert_bit) {
  const int16_t level = read_input_bank2(input);
  return (input_invert() & invert_bit) ? level : int16_t(level == 0);
}

}  // namespace

// --- battery-backed words ---

int16_t& grid_operations() { return bbu_ref<int16_t>(bbu::grid_operations); }
int32_t* parts_loader_cells() { return bbu_array<int32_t>(bbu::parts_loader_cells); }

// --- variables ---

float get_parts_loader_variable(int32_t number) {
  const loader_cell_row* r = find_cell(number);
  if (!r) return 0.0f;
  const int32_t v = parts_loader_cells()[r->cell];
  return r->position ? float(double(v) / 10000.0) : float(v);
}

int16_t set_parts_loader_variable(int32_t number, float value, int16_t) {
  const loader_cell_row* r = find_cell(number);
  if (!r) return 0;
  // The product in 32-bit floating point, as the loader programs were written against.
  const float scaled = std::trunc(r->position ? value * position_scale : value);
  // Sound form: a value whose stored form does not fit the cell is not stored.
  if (!(scaled >= -2147483648.0f && scaled < 2147483648.0f)) return 0;
  parts_loader_cells()[r->cell] = int32_t(scaled);
  return number == 3203 ? int16_t(0) : int16_t(1);
}

// --- codes ---

void load_parts_loader_targets() {
  if (loader_busy) return;
  const int32_t d = get_setting(SETTING_DIMENSIONING) == 1 ? 10 : 1;
  loader_targets[TARGET_U_HOME] = cell(3213) / d;
  loader_targets[TARGET_V_HOME] = 0;
  loader_targets[TARGET_W_HOME] = 0;
  loader_targets[TARGET_W_ROTATE] = cell(3204) / d;
  loader_targets[TARGET_U_PICKUP] = cell(3200) / d;
  loader_targets[TARGET_V_PICKUP] = cell(3201) / d;
  loader_targets[TARGET_W_PICKUP] = cell(3202) / d;
  loader_targets[TARGET_U_PUTAWAY] = cell(3208) / d;
  loader_targets[TARGET_V_PUTAWAY] = cell(3209) / d;
  loader_targets[TARGET_W_PUTAWAY] = cell(3205) / d;
  loader_command = int16_t(cell(3207));
  loader_rotator_wait_position = int16_t(cell(3203));
  parts_loader_cells()[find_cell(3207)->cell] = 0;  // the command is used once
}

int16_t queue_loader_g_code(int16_t code) {
  // A G28 without axis words homes the loader axes too once a code has moved them.
  if (code >= 159 && code <= 161) parts_loader_axes_moved = 1;
  switch (code) {
    case 159: queue_loader_t_block(LOADER_T_G159); break;
    case 160:
      // The loader comes in once; a second G160 before G161 queues nothing.
      if (loader_g160_active) break;
      queue_loader_t_block(LOADER_T_G160);
      if (safety_circuit()) queue_loader_door_block(1);
      else queue_auto_door_block(1, 0);
      queue_loader_t_block(LOADER_T_INSIDE);
      loader_g160_active = 1;
      break;
    case 161:
      queue_loader_t_block(LOADER_T_G161);
      loader_g160_active = 0;
      if (safety_circuit()) queue_loader_door_block(-1);
      break;
    case 162: queue_loader_t_block(LOADER_T_INSIDE); break;
    default: break;
  }
  return 0;
}

void queue_loader_t_block(int32_t value) {
  start_queue_record('T', INTERNAL_WORD_CODE).value = value;
  commit_motion_block();
}

void queue_rotate_grippers_block(int32_t position) {
  motion_block_rec& r = start_queue_record('T', INTERNAL_WORD_CODE);
  r.value = LOADER_T_ROTATE;
  t_value(r) = position;
  commit_motion_block();
}

int16_t queue_loader_door_block(int16_t direction) {
  t_value(start_queue_record('M', LOADER_DOOR_CODE)) = direction;
  commit_motion_block();
  return 0;
}

// --- run time ---

void execute_loader_t_code(int16_t value) {
  switch (value) {
    case 159:
      // By the command taken at G159: the table it starts at and its gripper.
      switch (loader_command) {
        case 1: loader_step = 101; loader_gripper_select = 0; break;
        case 2:
        case 3: loader_step = 201; loader_gripper_select = 0; break;
        case 4: loader_step = 101; loader_gripper_select = 1; break;
        case 5: loader_step = 201; loader_gripper_select = 1; break;
        default: loader_step = 0; return;
      }
      loader_busy = 1;
      return;
    case 160:
      prepare_controller_command(CMD_LOADER_IN);
      post_controller_command();
      return;
    case 161: loader_inside = 0; return;
    case 162: loader_inside = 1; return;
    default: return;
  }
}

int16_t check_loader_door_deadline(int16_t arrived) {
  if (!arrived) {
    const int32_t past = int32_t(uint32_t(tick_count.load(std::memory_order_relaxed)) - uint32_t(door_open_timeout));
    if (past <= 0) return 0;
    post_alarm(ALARM_LOADER_DOOR_TIMEOUT);
  }
  door_open_timeout = 0;
  beep_request = 0;
  return 1;
}

int16_t wait_loader_door_open() {
  // Second-bank input 16 is the loader door's open switch on a loader machine.
  return check_loader_door_deadline(door_switch(LINPUT2_TOOL_RELEASED, LINV_LOADER_DOOR_OPEN));
}

int16_t wait_loader_door_closed() {
  return check_loader_door_deadline(door_switch(LINPUT2_LOADER_DOOR_CLOSED, LINV_LOADER_DOOR_CLOSED));
}

int16_t check_loader_door() {
  if (loader_inside == 0) return 0;
  if (safety_circuit()) {
    if (door_switch(LINPUT2_TOOL_RELEASED, LINV_LOADER_DOOR_OPEN)) return 0;
    post_alarm(ALARM_LOADER_DOOR_NOT_OPEN);
    return -1;
  }
  return read_input_bank2(LINPUT2_LOADER_PAUSE) ? int16_t(-1) : int16_t(0);
}

void stop_parts_loader() {
  loader_busy = 0;
  loader_step = 0;
  loader_g160_active = 0;
  loader_inside = 0;
}

void reset_parts_loader_words() {
  for (int32_t& t : loader_targets) t = 0;
  loader_command = 0;
  loader_rotator_wait_position = 0;
  loader_step = 0;
  loader_saved_step = 0;
  loader_busy = 0;
  loader_gripper_select = 0;
  loader_gripper_timer = 0;
  loader_g160_active = 0;
  loader_inside = 0;
  parts_loader_axes_moved = 0;
  raw_gripper_mode = 0;
  finish_gripper_mode = 0;
}
