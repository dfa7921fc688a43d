// The lathe's graphics run of the non-motion blocks: the run-time word step
// by class letter, the device ('T') and machine-function ('M') blocks with
// their messages, and the output blocks, which only name the output and keep
// the spindle's run word (the tool marker and the feed-per-revolution rule
// read it). Stops and the program end set the execution state as the machine
// run does; no output and no controller command is touched. CNC thread.
#include "lathe/interpreter/graphics_sim.h"

#include <algorithm>
#include <cstring>

#include "executive/alarms.h"
#include "executive/bbu_layout.h"
#include "executive/controller_mailbox.h"
#include "executive/io_numbers.h"
#include "executive/machine_keys.h"
#include "interpreter/block_executor.h"
#include "interpreter/dprnt.h"
#include "interpreter/execution.h"
#include "interpreter/graphics_simulation.h"
#include "interpreter/graphics_view.h"
#include "interpreter/mcode_dispatch.h"
#include "interpreter/motion_queue.h"
#include "interpreter/read_ahead.h"
#include "interpreter/run_words.h"
#include "lathe/control/command_blocks.h"
#include "lathe/control/machine_functions.h"
#include "lathe/control/run_time_blocks.h"
#include "lathe/devices/turret.h"
#include "lathe/execution/machine_state_functions.h"
#include "lathe/interpreter/offsets_lathe.h"
#include "screen/draw_primitives.h"
#include "screen/format.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"

namespace {

// Codes of the simulated 'T' device blocks.
constexpr int32_t DEVICE_TURRET_IN = 50, DEVICE_TURRET_OUT = 51, DEVICE_SPINDLE_ORIENT = 52,
                  DEVICE_HIGH_GEAR = 53, DEVICE_LOW_GEAR = 54, DEVICE_TOOL_CLAMP = 55, DEVICE_TOOL_UNCLAMP = 56,
                  DEVICE_OUTPUT = 85, DEVICE_SUB_SPINDLE = 86, DEVICE_SUB_ORIENT = 88;
constexpr int16_t SPINDLE_SELECT_CODE = 102;  // the 'S' block of G14/G15: 0 secondary, 1 main spindle
constexpr int16_t RECT_STATUS = 4;
// The message display line a macro stop's comment lands in: the first 560
// characters of the 640 are kept, the comment follows, blanks fill the rest.
constexpr size_t message_line_prefix = 560, message_line_size = 640;

motion_block_rec& read_record() { return motion_queue[motion_queue_read_index.load(std::memory_order_acquire)]; }

void say(int16_t n) { show_message(get_message_text(n), 0); }

// The comment after the kept prefix of the message area; nothing is written
// past its 640 characters whatever the comment's length.
void put_macro_stop_comment(const char* comment) {
  char* area = reinterpret_cast<char*>(bbu_array<uint8_t>(bbu::message_area));
  const size_t n = std::min(std::strlen(comment), message_line_size - message_line_prefix);
  std::memcpy(area + message_line_prefix, comment, n);
  std::memset(area + message_line_prefix + n, ' ', message_line_size - message_line_prefix - n);
}

}  // namespace

// --- output blocks ---

void simulate_output_command(int32_t word) {
  int16_t output = int16_t(word >> 8);
  if (output > 63) output = int16_t(output - 64);
  const int16_t on = int16_t(word & 0xFF);
  int16_t message = -1;
  // The spindle drive's outputs count from 64 on; the run word follows them.
  if (output == OUTPUT_DRIVE_SPINDLE_FORWARD - 64) {
    spindle_running_flag.store(on ? int16_t(1) : int16_t(0));
    message = on ? MESSAGE_SPINDLE_CW : MESSAGE_SPINDLE_STOP;
  } else if (output == OUTPUT_DRIVE_SPINDLE_REVERSE - 64) {
    spindle_running_flag.store(on ? int16_t(-1) : int16_t(0));
    message = on ? MESSAGE_SPINDLE_CCW : MESSAGE_SPINDLE_STOP;
  } else if (output == OUTPUT_COOLANT_PUMP) {
    message = on ? MESSAGE_COOLANT_ON : MESSAGE_COOLANT_OFF;
  }
  if (message >= 0) say(message);
}

// --- device and M blocks ---

void describe_device_block(int32_t code) {
  motion_block_rec& r = read_record();
  if (code >= 1 && code <= 49) {
    const int16_t tool = check_turret_tool_number(code);
    if (tool <= 0) return;
    char text[48];
    format_string(text, "%s%2d", get_setup_page_text(SETUP_FIND_TOOL), int32_t(tool));
    show_message(text, 0);
    simulated_tool = tool;
    // The page draws its status lines on its next pass, inside the page.
    if (view_rect_table[RECT_STATUS].flags & VIEW_RECT_HAS_FRAME) graphics_status_pending = -1;
    return;
  }
  switch (code) {
    case DEVICE_TURRET_IN: say(MESSAGE_TURRET_IN); break;
    case DEVICE_TURRET_OUT: say(MESSAGE_TURRET_OUT); break;
    case DEVICE_SPINDLE_ORIENT:
      say(MESSAGE_SPINDLE_ORI);
      spindle_running_flag.store(0);
      break;
    case DEVICE_HIGH_GEAR: say(MESSAGE_SEL_HI_GEAR); break;
    case DEVICE_LOW_GEAR: say(MESSAGE_SEL_LOW_GEAR); break;
    case DEVICE_TOOL_CLAMP: say(MESSAGE_TOOL_CLAMP); break;
    case DEVICE_TOOL_UNCLAMP: say(MESSAGE_TOOL_UNCLAMP); break;
    // The lathe's builders keep the output word in the block's T value.
    case DEVICE_OUTPUT: simulate_output_command(t_value(r)); break;
    case DEVICE_SUB_SPINDLE: sub_spindle_running_direction = int16_t(j_value(r)); break;
    case DEVICE_SUB_ORIENT: sub_spindle_running_direction = 0; break;
    // The turret's device steps name themselves; no command is posted.
    case TURRET_DEVICE_WORD: {
      const int16_t before = simulated_tool;
      show_turret_block_text(r_value(r));
      // The status lines name the tool found; the page draws them on its next pass.
      if (simulated_tool != before && (view_rect_table[RECT_STATUS].flags & VIEW_RECT_HAS_FRAME))
        graphics_status_pending = -1;
      break;
    }
    default: break;
  }
}

void describe_m_block(int16_t code) {
  motion_block_rec& r = read_record();
  switch (code) {
    case 30:
      say(MESSAGE_M30_FOUND);
      set_active_spindle(1);
      execution_state.store(EXEC_PROGRAM_END_M30);
      break;
    case RUN_PROGRAM_STOP:
      if (graphics_m01_flag != 0) {
        graphics_m01_flag = 0;
        say(MESSAGE_M01_FOUND);
      } else if (stop_after_tool_change != 0) {
        stop_after_tool_change = 0;
        say(MESSAGE_M00_AFTER_M06);
      } else {
        say(MESSAGE_M00_FOUND);
      }
      execution_state.store(EXEC_PROGRAM_STOP);
      break;
    case RUN_OPTIONAL_STOP:
      if (optional_stop_word != 0) graphics_m01_flag = 1;
      optional_stop(t_value(r));
      break;
    case RUN_OUTPUT_BLOCK: simulate_output_command(r.value); break;
    case 110:
    case 111:
      if (r.value == -1) {
        block_mode_bits = int16_t(block_mode_bits | BLOCK_MODE_CHUCK_WAIT);
      } else {
        block_mode_bits = int16_t(block_mode_bits & ~(BLOCK_MODE_CHUCK_WAIT | BLOCK_MODE_SUB_CHUCK_WAIT));
        // A stop the chuck wait held back takes effect now.
        if (saved_execution_state != 0) {
          execution_state.store(saved_execution_state);
          saved_execution_state = 0;
        }
      }
      break;
    case RUN_MACRO_STOP: {
      char comment[block_comment_limit + 1] = {};
      read_block_comment(r.memory_position, comment);
      say(MESSAGE_MACRO_STOP_FOUND);
      if (comment[0]) {
        show_message(comment, 0);
        put_macro_stop_comment(comment);
      }
      execution_state.store(EXEC_PROGRAM_STOP);
      break;
    }
    case RUN_MACRO_ALARM: {
      char comment[block_comment_limit + 1] = {};
      read_block_comment(r.memory_position, comment);
      std::memset(macro_alarm_text, 0, sizeof macro_alarm_text);
      std::memcpy(macro_alarm_text, comment, std::min(std::strlen(comment), sizeof macro_alarm_text - 1));
      post_alarm(int16_t(r.value));
      break;
    }
    default: simulate_program_flow_code(code); break;
  }
}

// --- the run-time word step ---

void run_graphics_word_step() {
  motion_block_rec& r = read_record();
  // The controller hold of a restart lets only the coordinate-system blocks through.
  if (restart_mode != 0 && r.letter != 'G') return;
  int32_t saved[6];
  for (int16_t a = 0; a < 6; ++a) saved[a] = graphics_positions[a];
  switch (r.letter) {
    case 'G': select_work_offset_code(r.code); break;
    case 'J':
      say(MESSAGE_JOG_COMD);
      execution_state.store(EXEC_JOG_HALT);
      break;
    case 'M': describe_m_block(r.code); break;
    case 'P': say(MESSAGE_DWELL_FOUND); break;
    case 'S':
      say(MESSAGE_SPEED_COMD);
      if (r.code == SPINDLE_SELECT_CODE) set_active_spindle(int16_t(r.value));
      break;
    case 'T': describe_device_block(r.value); break;
    case 'b':
      show_message("SERVO BAR", 0);
      // A bar feeder sync (command 15) is reached: the G105 of the graphics run goes on.
      if (r.value == 15) sync_marker_wait.store(0);
      break;
    case 'd': sync_marker_wait.store(0); break;
    default: break;
  }
  for (int16_t a = 0; a < 6; ++a) graphics_positions[a] = saved[a];
}

void simulate_word_block() { run_graphics_word_step(); }
