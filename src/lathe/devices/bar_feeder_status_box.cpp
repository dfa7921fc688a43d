// The bar feeder's status box, subpage 3 of the lathe DIAGNOSTICS page (CNC
// thread, text cells of the page): the feeder's busy state, its switches and
// outputs and the two switch or stop positions. A snapshot is taken every 5
// ticks and the box draws only when it changed; after 25 ticks without a
// refresh (the subpage was away) the box is drawn anew.
#include <cstring>

#include "emulator/tick_count.h"
#include "executive/discrete_io.h"
#include "executive/io_numbers.h"
#include "executive/machine_parameters.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "lathe/devices/bar_feeder.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"

namespace {

constexpr int32_t refresh_ticks = 5, stale_ticks = 25;
constexpr int16_t last_row = 16, box_cells = 60;
constexpr int16_t flag_col = 39, number_col = 4, label_col = 10, value_col = 36, value_cells = 11;

// One box line: a label ending at the flag column and the flag beside it.
struct flag_line {
  int16_t row;
  const char* label;
};
constexpr flag_line servo_flag_lines[] = {
    {4, "              SERVO BAR BUSY:"}, {6, "        LOAD PUSH ROD SWITCH:"}, {7, "             LOAD BAR SWITCH:"},
    {8, "           END OF BAR SWITCH:"}, {10, "GEARMOTOR LOAD BAR DIRECTION:"},
    {11, "GEARMOTOR LOAD ROD DIRECTION:"}, {13, "EXTEND PUSHER:"},
};
constexpr flag_line short_flag_lines[] = {{4, "              SERVO BAR BUSY:"}, {6, "EOB SWITCH:"}};

struct box_snapshot_rec {
  int32_t type;
  int32_t metric;
  int32_t flags[7];  // servo: busy, inputs 28, 27, 31, outputs 9, 8, 1; short: busy, input 31, output 38
  int32_t positions[2];  // #3111, #3112 cells
};
box_snapshot_rec box_now, box_drawn;
int32_t box_next_refresh;  // tick of the next snapshot
int32_t box_last_refresh;  // tick of the last snapshot, 0 none yet
int16_t box_full;          // -1: draw everything at the next draw

void take_box_snapshot() {
  box_snapshot_rec& s = box_now;
  std::memset(&s, 0, sizeof s);
  s.type = bar_feeder_type() == 2 ? 2 : 0;
  s.metric = get_setting(SETTING_DIMENSIONING) == 1 ? 1 : 0;
  s.flags[0] = bar_feeder_status.load() != 0 ? 1 : 0;
  if (s.type == 2) {
    s.flags[1] = read_input(LINPUT_BAR_END_OF_BAR);
    s.flags[2] = read_output(LOUTPUT_BAR_FEEDER_PUSH);
  } else {
    s.flags[1] = read_input(LINPUT_BAR_PUSH_ROD_SWITCH);
    s.flags[2] = read_input(LINPUT_BAR_LOAD_SWITCH);
    s.flags[3] = read_input(LINPUT_BAR_END_OF_BAR);
    s.flags[4] = read_output(LOUTPUT_DEVICE_MOTOR_B);
    s.flags[5] = read_output(LOUTPUT_DEVICE_MOTOR_A);
    s.flags[6] = read_output(LOUTPUT_BAR_EXTEND_PUSHER);
  }
  s.positions[0] = get_bar_cell(3111);
  s.positions[1] = get_bar_cell(3112);
}

void put_at(int16_t col, int16_t row, const char* text, int16_t cells, int16_t justify) {
  print_text_field(text, cells, col, row, 0, justify);
}

// A position cell as a length (the short feeder's stops are 0.00001 in).
void position_text(char* out, size_t size, int32_t cell) {
  const double inches = box_now.type == 2 ? double(cell) / 100000.0 : double(cell) / 10000.0;
  if (box_now.metric) format_string_n(out, size, "%.3f mm", inches * 25.4);
  else format_string_n(out, size, "%.4f in", inches);
}

void draw_box(bool full) {
  const bool servo = box_now.type != 2;
  const flag_line* lines = servo ? servo_flag_lines : short_flag_lines;
  const int16_t count = servo ? int16_t(std::size(servo_flag_lines)) : int16_t(std::size(short_flag_lines));
  if (full) {
    for (int16_t row = 2; row <= last_row; ++row) put_at(0, row, "", box_cells, 0);  // the other layout's lines
    put_at(2, 2, servo ? "ZELK SERVO BAR SYSTEM VARIABLES:" : "BAR 740 COMMANDS", 40, 0);
    for (int16_t i = 0; i < count; ++i) put_at(label_col, lines[i].row, lines[i].label, 29, 1);
    put_at(number_col, 15, "3111", 5, 0);
    put_at(label_col, 15, servo ? "EOB SWITCH POSITION:" : "X-AXIS STOP POSITION:", 26, 0);
    put_at(number_col, 16, "3112", 5, 0);
    put_at(label_col, 16, servo ? "PUSH ROD REF POSITION:" : "Z-AXIS STOP POSITION:", 26, 0);
  }
  for (int16_t i = 0; i < count; ++i)
    if (full || box_now.flags[i] != box_drawn.flags[i]) put_at(flag_col, lines[i].row, box_now.flags[i] ? "1" : "0", 1, 0);
  if (!servo && (full || box_now.flags[2] != box_drawn.flags[2]))
    put_at(label_col, 7, box_now.flags[2] ? "AIR STATUS:  ON " : "AIR STATUS:  OFF", 29, 1);
  char text[32];
  for (int16_t i = 0; i < 2; ++i) {
    if (!full && box_now.positions[i] == box_drawn.positions[i]) continue;
    position_text(text, sizeof text, box_now.positions[i]);
    put_at(value_col, int16_t(15 + i), text, value_cells, 0);
  }
  box_drawn = box_now;
}

}  // namespace

void run_bar_feeder_status_box() {
  const int32_t now = tick_count.load(std::memory_order_relaxed);
  if (box_last_refresh == 0 || now - box_last_refresh > stale_ticks) box_full = -1;
  if (!box_full && now - box_next_refresh < 0) return;
  box_next_refresh = now + refresh_ticks;
  box_last_refresh = now;
  take_box_snapshot();
  // A change of the feeder type or the units changes the labels and the values' form.
  if (box_now.type != box_drawn.type || box_now.metric != box_drawn.metric) box_full = -1;
  if (!box_full && std::memcmp(&box_now, &box_drawn, sizeof box_now) == 0) return;
  draw_box(box_full != 0);
  box_full = 0;
}

void reset_bar_feeder_status_box_words() {
  box_now = {};
  box_drawn = {};
  box_next_refresh = 0;
  box_last_refresh = 0;
  box_full = -1;
}
