// The servo data pages of the two controller boards, the encoder page and
// the memory dump they host. Text cells of the 80-column screen. Every
// address typed for the dump is checked against the control address map
// and read through it. Runs on the CNC thread.
#include "diagnostics/servo_pages.h"

#include <cmath>
#include <cstring>

#include "diagnostics/address_map.h"
#include "diagnostics/debug_command.h"
#include "diagnostics/debug_pages.h"
#include "diagnostics/diagnostics_page.h"
#include "diagnostics/servo_plots.h"
#include "diagnostics/servo_words.h"
#include "emulator/host.h"
#include "emulator/hw_hooks.h"
#include "emulator/tick_count.h"
#include "executive/controller_registers.h"
#include "executive/discrete_io.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_conditions.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/periodic_service.h"
#include "executive/power_up.h"
#include "executive/units.h"
#include "interpreter/axis_targets.h"
#include "interpreter/modal_state.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/status_bar.h"
#include "transfer/file_board.h"

// Draws the servo values of either controller board and the encoder board's record as text, and
// runs a memory dump that takes over the screen while it lasts. A drawing of a servo page starts
// on a fresh tick and reads the actual positions first, then uses them three ticks later to work
// out the speed. memory_dump_request links the pages to the dump: while it is 1, run_dump_keys
// keeps control and waits for keys. Leaving the dump sets memory_dump_ended, which makes the next
// servo page drawing clear the screen before it puts its own text there.
int16_t memory_dump_request_shown;
// The first board's page is drawn again once the tick has passed this value: after a drawing at
// tick 1000 it holds 1010, and the next full drawing comes at 1011 at the earliest.
int32_t servo_page_next_refresh;
int16_t memory_dump_ended;

namespace {

constexpr int16_t dump_step = 128;  // bytes of one dump page (16 lines of 8)

int32_t now_tick() { return tick_count.load(std::memory_order_relaxed); }

void put_at(int16_t col, int16_t row, const char* text) {
  goto_text_cell(col, row);
  put_text(text);
}

void put_letter(int16_t col, int16_t row, char letter) {
  const char text[2] = {letter, 0};
  put_at(col, row, text);
}

// DP and an address on the input line with WRITE: the dump's address when the
// map holds it; false for anything else.
bool dump_requested(uint32_t* address) {
  // The space after DP is part of the match. For "DP 1000" the parser gets "1000" and length 4;
  // the address is for use only when the result is true.
  if (current_key != KWRITE || std::strncmp(input_line, "DP ", 3) != 0) return false;
  return parse_debug_address(input_line + 3, int32_t(std::strlen(input_line + 3)), 1, false, address);
}

// Leaving the dump clears the screen at the next drawing, which then draws
// the whole page; true when it did.
bool leave_dump_screen() {
  if (!memory_dump_ended) return false;
  memory_dump_ended = 0;
  clear_text_viewport();
  return true;
}

// The dump mode's key loop: Page Up and Page Down page the dump, any other
// key ends the dump mode. prompt_on_message_line puts the prompt there.
void run_dump_keys(bool prompt_on_message_line) {
  // Does nothing more than this copy unless the request is 1, so a page can call it at the end of
  // every drawing. Otherwise it does not return until a key other than Page Up or Page Down
  // arrives.
  memory_dump_request_shown = memory_dump_request;
  while (memory_dump_request == 1) {
    if (prompt_on_message_line) show_message("Press Any Key ", 1);
    else put_at(2, 22, "Press Any Key ");
    const int16_t key = wait_key_serviced();
    if (key == KPUP || key == KPDOWN) {
      // The step back is added as an unsigned 32-bit number that wraps: 0x1000 + 0xFFFFFF80 gives
      // 0x0F80, 128 bytes lower.
      memory_dump_address += key == KPUP ? uint32_t(-dump_step) : uint32_t(dump_step);
      fill_rect(15, 50, 600, 330);
      draw_memory_dump(memory_dump_address);
    } else {
      // All three words are needed: the first ends this loop, the second keeps the next drawing of
      // the first board's page from copying the request back, and the third has that drawing clear
      // the dump's text.
      memory_dump_request = 0;
      memory_dump_request_shown = 0;
      memory_dump_ended = -1;
    }
  }
}

// F, DC and DE of a page: the speed over the axes' first words since the
// drawing began, and the X-Y distances of the second words now and of the
// first words kept at the start (with the work offsets in effect).
void draw_motion_figures(int16_t col, const int32_t* first_words, const int16_t* axes, int16_t count,
                         bool rotary_lengths, int32_t start) {
  // The caller must have read first_words close to start; the wait then gives the movement three
  // ticks to build up, whatever time the drawing took.
  wait_ticks_since(start, 3);
  double sum = 0;
  for (int16_t i = 0; i < count; ++i) {
    const int16_t axis = axes[i];
    double d = double(counts_to_units(axis_motion_word(axis, 0), axis)) - counts_to_units(first_words[i], axis);
    // A and B movements are turned into path lengths before they are squared, so that they can be
    // summed with the linear axes.
    if (rotary_lengths && (axis == AXIS_A || axis == AXIS_B))
      d = rotary_move_length(MAP_EXECUTION, int32_t(d), axis);
    sum += d * d;
  }
  char number[48], text[64];
  // The root of the summed squares is scaled by 1500 and rounded: movements of 3 and 4 units on
  // two axes give 5, and 7500 goes to the formatter.
  format_fixed4(int32_t(std::lround(std::sqrt(sum) * 1500)), number);
  format_string(text, "F%s", number);
  put_at(col, 10, text);
  // Offsets are kept in units and positions in counts, so the offsets are converted before the
  // addition. Sums of 300 and 400 counts give 500 counts. The result is converted with the X
  // scale, which relies on X and Y having the same counts per unit.
  auto distance = [](int32_t x, int32_t y) {
    const double dx = double(x) + units_to_counts(work_offsets_in_effect[AXIS_X], AXIS_X);
    const double dy = double(y) + units_to_counts(work_offsets_in_effect[AXIS_Y], AXIS_Y);
    return counts_to_units(int32_t(std::lround(std::sqrt(dx * dx + dy * dy))), AXIS_X);
  };
  format_fixed4(distance(axis_motion_word(AXIS_X, 1), axis_motion_word(AXIS_Y, 1)), number);
  format_string(text, "DC%s", number);
  put_at(col, 11, text);
  format_fixed4(distance(first_words[0], first_words[1]), number);
  format_string(text, "DE%s", number);
  put_at(col, 12, text);
}

// format_run_time is given no position, so the text cell is set before each call. The position
// word is shown with its sign reversed, on the same row as the system time.
void draw_run_times(int16_t col, int16_t row, int16_t position_col) {
  goto_text_cell(col, row);
  format_run_time("SYSTEM TIME", now_tick());
  char text[24];
  format_string(text, "%6ld", -tool_changer_position_word);
  put_at(position_col, row, text);
  // Built anew at each call because it copies the counters; a static table would keep the times of
  // the first drawing.
  const struct { const char* label; int32_t ticks; } rows[4] = {
      {"SERVO TIME ", ready_time}, {"MOTION TIME", motion_time}, {"SPIND. TIME", spindle_run_ticks},
      {"IDLE TIME  ", idle_time}};
  for (int16_t i = 0; i < 4; ++i) {
    goto_text_cell(col, int16_t(row + 1 + i));
    format_run_time(rows[i].label, rows[i].ticks);
  }
}

}  // namespace

// An empty list leaves its row untouched, so what the caller drew there stays visible. Codes have
// at least four hex digits: 0x12 appears as 0012.
void draw_controller_fault_words(int16_t col, int16_t row) {
  char text[24];
  if (controller_fault_lists[0].count != 0) {
    format_string(text, "TELDO#1: %04x", newest_fault_code(0));
    put_at(col, row, text);
  }
  if (controller_fault_lists[1].count != 0) {
    format_string(text, "TELDO#2: %04x", newest_fault_code(1));
    put_at(col, int16_t(row + 1), text);
  }
}

void draw_servo_data_page() {
  const int32_t start = wait_tick_change(now_tick());  // 1
  // The request is first set back to the shown value, so one placed in memory_dump_request by
  // other code does not survive on this page. A valid DP entry then sets it to 1.
  memory_dump_request = memory_dump_request_shown;     // 2
  uint32_t address = 0;
  if (dump_requested(&address)) {
    memory_dump_address = address;
    if (memory_dump_request_shown == 0) memory_dump_request = 1;
  }
  // The input line is left as it is, so the key must be cleared here, or the same WRITE could
  // start the dump again on the next pass.
  current_key = 0;
  const bool left_dump = leave_dump_screen();
  if (memory_dump_request == 1) {  // 3
    fill_rect(15, 50, 600, 330);
    draw_memory_dump(memory_dump_address);
  } else if (left_dump || start > servo_page_next_refresh) {  // 4
    servo_page_next_refresh = start + 10;
    constexpr int16_t axes[5] = {0, 1, 2, 3, 4};
    constexpr char letters[5] = {'X', 'Y', 'Z', 'A', 'B'};
    int32_t first_words[5];
    // Read before any text is drawn: these are the starting positions for F and the positions DE
    // is worked out from.
    for (int16_t i = 0; i < 5; ++i) first_words[i] = axis_motion_word(axes[i], 0);  // 5
    put_at(12, 4, "   (END_PT)  (COMMAND)   (ACTUAL)    (ERROR)   (TARGET)");
    char text[96], number[48];
    for (int16_t i = 0; i < 5; ++i) {
      const int16_t a = axes[i], row = int16_t(5 + i);
      put_letter(10, row, letters[i]);
      // The motion words run opposite to the columns: word 2 is the end point, 1 the command and 0
      // the actual position.
      const int32_t values[5] = {axis_motion_word(a, 2), axis_motion_word(a, 1), axis_motion_word(a, 0),
                                 get_capture_channel(a), axis_target_counts[a]};
      goto_text_cell(11, row);
      for (int32_t v : values) {
        format_fixed4_w11(v, number, 0);
        put_text(number);
      }
    }
    put_at(12, 10, "     INTEG       CURR       FUSE        LAG");  // 6
    for (int16_t i = 0; i < 5; ++i) {
      const int16_t a = axes[i], row = int16_t(11 + i);
      put_letter(10, row, letters[i]);
      // INTEG and FUSE are the upper parts of their words, as on the raw data page, and LAG is the
      // target minus the command.
      format_string(text, "     %6ld     %6d     %6ld%11ld", axis_integrator_words[a] >> 16, axis_current_words[a],
                    axis_fuse_words[a] >> 8, axis_target_counts[a] - axis_motion_word(a, 1));
      put_at(11, row, text);
    }
    draw_run_times(10, 16, 33);  // 7
    put_at(52, 16, file_board_version_text);  // 8
    // Shown for changer type 2 when there is no second board. The division drops the last digit,
    // so 12345 appears as 1234, and the left-aligned field of 7 overwrites the rest of a longer
    // number.
    if (tool_changer_type() == 2 && !second_board_present.load()) {
      format_string(text, "CO %-7ld", aux_axis_position / 10);
      put_at(50, 15, text);
    }
    // Comes after the version text because both use row 16: a fault on the first list covers that
    // text, which starts two columns further right.
    draw_controller_fault_words(50, 16);
    format_string(text, "%08lx", debug_address);
    put_at(40, 16, text);
    put_at(40, 19, "Not in MSVC");
    draw_motion_figures(56, first_words, axes, 5, true, start);
    static constexpr const char* stack_labels[3] = {"SMax %08lx", "SHi  %08lx", "SIni %08lx"};
    for (int16_t i = 0; i < 3; ++i) {
      format_string(text, stack_labels[i], uint32_t(stack_limit_words[i]));
      put_at(56, int16_t(13 + i), text);
    }
  }
  // If the dump was drawn above, the pass stays here until it is ended; the servo values come back
  // with the next drawing.
  run_dump_keys(false);  // 9
}

// Unlike the first board's page it reads no DP entry and has no refresh time: it starts the dump
// from a request already set and otherwise draws in full on every pass. The result of
// leave_dump_screen is therefore not needed.
void draw_board2_servo_data_page() {
  const int32_t start = wait_tick_change(now_tick());
  leave_dump_screen();
  if (memory_dump_request == 1) {
    fill_rect(15, 50, 600, 330);
    draw_memory_dump(memory_dump_address);
    run_dump_keys(true);
    return;
  }
  // Four axes at most: there are four letters, and rows 5 to 8 are all that fit above the second
  // heading on row 9.
  const int16_t n = board2_axis_count < 4 ? board2_axis_count : 4;
  constexpr char letters[4] = {'U', 'V', 'W', 'T'};
  int16_t axes[4];
  int32_t first_words[4];
  for (int16_t i = 0; i < n; ++i) {
    axes[i] = int16_t(board2_first_axis + i);
    first_words[i] = axis_motion_word(axes[i], 0);
  }
  put_at(22, 4, "(END_PT) (COMMAND) (ACTUAL)  (ERROR)  (TARGET)");
  char text[96], number[48];
  for (int16_t i = 0; i < n; ++i) {
    const int16_t a = axes[i], row = int16_t(5 + i);
    put_letter(20, row, letters[i]);
    const int32_t values[5] = {axis_motion_word(a, 2), axis_motion_word(a, 1), axis_motion_word(a, 0),
                               get_capture_channel(a), a < axis_target_count ? axis_target_counts[a] : 0};
    goto_text_cell(21, row);
    for (int32_t v : values) {
      format_fixed4(v, number);
      // Drops the formatter's first character and adds a space, so the columns keep their distance
      // while the texts follow one another from column 21.
      format_string(text, "%s ", number + 1);
      put_text(text);
    }
  }
  put_at(22, 9, "INTEG   CURR FUSE   LAG");
  for (int16_t i = 0; i < n; ++i) {
    const int16_t a = axes[i], row = int16_t(10 + i);
    put_letter(20, row, letters[i]);
    // An axis beyond the target table counts as target 0, so its lag is the command negated.
    const int32_t target = a < axis_target_count ? axis_target_counts[a] : 0;
    format_string(text, "%6ld %6d %6ld %8ld", board2_integrator_words[i] >> 16, board2_current_words[i],
                  board2_fuse_words[i] >> 8, target - axis_motion_word(a, 1));
    put_at(21, row, text);
  }
  draw_run_times(20, 14, 43);
  put_at(50, 12, build_stamp[0]);
  put_at(61, 12, build_stamp[1]);
  put_at(49, 13, get_version_text());
  put_at(49, 14, model_name);
  put_at(49, 15, board2_version_text);
  uint32_t word = 0;
  // A result other than 0 means the read failed; the row then shows 00000000.
  if (read_address_long(debug_address, &word) != 0) word = 0;
  const uint32_t rows[4] = {debug_address, word, uint32_t(debug_mad_value), 0};  // the host controller answers none
  for (int16_t i = 0; i < 4; ++i) {
    format_string(text, "%08lx", rows[i]);
    put_at(50, int16_t(16 + i), text);
  }
  draw_motion_figures(56, first_words, axes, n, false, start);
}

// Leaves the screen untouched when there is no linear scale board. Otherwise the fields are drawn
// as small blocks of four rows, one row for each of X, Y, Z and A.
void draw_encoder_page() {
  if (!linear_scale_board_present) return;
  const encoder_board_rec& e = encoder_board;
  constexpr char letters[4] = {'X', 'Y', 'Z', 'A'};
  char text[40];
  put_at(0, 2, "ENCODR  Z");
  for (int16_t i = 0; i < 4; ++i) {
    // The input of axis i is bit i + 1, so bit 0 is not shown. With raw_inputs 0x0A, X and Z show
    // 1 while Y and A show 0.
    format_string(text, "%c %05u %s", letters[i], e.counts[i], (e.raw_inputs >> (i + 1)) & 1 ? "1" : "0");
    put_at(0, int16_t(3 + i), text);
  }
  put_at(0, 8, "Z_CH_TRAV");
  for (int16_t i = 0; i < 4; ++i) {
    format_string(text, "%c %8ld", letters[i], e.z_channel_travel[i]);
    put_at(0, int16_t(9 + i), text);
  }
  put_at(0, 14, "ZFPASS");
  for (int16_t i = 0; i < 4; ++i) {
    format_string(text, "%c [%02x]", letters[i], e.z_pass[i]);
    put_at(0, int16_t(15 + i), text);
  }
  put_at(13, 2, "ZGRDFL");
  for (int16_t i = 0; i < 4; ++i) {
    format_string(text, "%c [%02x]", letters[i], e.grid_flags[i]);
    put_at(13, int16_t(3 + i), text);
  }
  put_at(13, 7, "ZGRDOF");
  for (int16_t i = 0; i < 4; ++i) {
    format_string(text, "%c %8ld", letters[i], e.grid_offsets[i]);
    put_at(13, int16_t(8 + i), text);
  }
  put_at(13, 12, "hom_z_ofs");
  for (int16_t i = 0; i < 4; ++i) {
    // These distances come from the zero return's own array and not from the encoder board's
    // record.
    format_string(text, "%c %8ld", letters[i], zero_return_grid_distance[i]);
    put_at(13, int16_t(13 + i), text);
  }
  put_at(23, 6, "TPOS");
  put_at(35, 6, "LS_COMP");
  for (int16_t i = 0; i < 4; ++i) {
    format_string(text, "%8ld", e.tpos[i]);
    put_at(23, int16_t(7 + i), text);
    format_string(text, "%8ld", e.ls_comp[i]);
    put_at(35, int16_t(7 + i), text);
  }
  format_string(text, "MODE = %08ld", e.mode_word);
  put_at(0, 19, text);
  // An axis gets a status mark only if bit 0 of its parameter is set; the cells of the others are
  // not written. The mark is bit 6 of the status: 0x41 shows 1 and 0x01 shows 0.
  for (int16_t i = 0; i < 4; ++i)
    if (get_axis_parameter(KIND_SPARE_2, i) & 1) put_at(30, int16_t(2 + i), (e.status[i] & 0x40) ? " 1  " : " 0  ");
}

// With the refresh time at 0 the first board's page is due on its next pass once the tick is above
// 0. The dump's request and address are not reset here.
void reset_servo_pages_words() {
  memory_dump_request_shown = 0;
  memory_dump_ended = 0;
  servo_page_next_refresh = 0;
}
