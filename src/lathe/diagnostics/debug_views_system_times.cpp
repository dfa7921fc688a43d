// The LATHE's spindle lines of the system times subpage (debug subpage 10):
// the Z-channel travel of both spindles and the spindle motor, the measured
// and motor encoder speeds, the tool release state, the surface speed and
// the programmed speed. The timer, version, distance and stack lines are the
// common subpage's. Also the surface speed that the debug views share. Runs
// on the CNC thread; owns nothing in battery-backed memory.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "diagnostics/debug_command.h"
#include "executive/discrete_io.h"
#include "executive/io_numbers.h"
#include "executive/position_output.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/spindle.h"
#include "lathe/control/spindle_io.h"
#include "lathe/diagnostics/debug_views_lathe.h"
#include "lathe/pages/lathe_positions.h"
#include "pages/axis_positions.h"
#include "screen/format.h"
#include "screen/window_widget.h"

// Supplies the spindle rows of the system times subpage in three stages that share a
// system_data_rec: one fills the live record, one marks the rows that differ from the record
// shown, and one draws the marked rows and clears their marks. The Z-channel counters travel as
// pointers and are read at drawing time, so their rows are marked on every pass instead of being
// compared. The words defined first are storage for the debug views, and the surface speed
// calculation is shared with them.
int32_t spindle_z_channel_travel;
int32_t second_spindle_z_channel_travel;
int32_t spindle_motor_z_channel_count;
int32_t spindle_motor_encoder_rpm;
int32_t spindle_position_counts;
uint32_t debug_watch_word_2;
uint32_t debug_watch_address_3;
int16_t servo_view_dump_flag_saved;

namespace {

constexpr int16_t SPINDLE_MODE_SURFACE_SPEED = 0x1000;  // spindle_speed_mode_word: the surface speed follows X
constexpr int16_t COLOUR_SURFACE_SPEED = 207;

// Marks of the LATHE rows in system_data_rec::marks.
enum lathe_row : int {
  // The rows continue from the first index that the common subpage leaves free, and lathe_row_end
  // exists only for the size check below.
  ROW_SP_Z = SYSTEM_DATA_LATHE_FIRST_ROW, ROW_SS_Z, ROW_MOTOR_Z, ROW_RPM, ROW_ENCODER_RPM, ROW_UNCLAMP, ROW_RELEASE,
  ROW_SF, ROW_SCM, lathe_row_end
};
static_assert(lathe_row_end <= system_data_rows, "system_data_rec holds a mark for every LATHE row");

void draw_value(window_rec* w, int16_t x, int16_t y, const char* text) {
  draw_window_text(w, x, y, text, int16_t(std::strlen(text)));
}

// A null pointer stands for a counter that is not there and reads as 0.
int32_t counter(const int32_t* p) { return p ? *p : 0; }

}  // namespace

int32_t lathe_debug_surface_speed(int32_t rpm) {
  const int32_t x = get_lathe_axis_display_position(0, POS_WORK, 0);
  double r = std::abs(double(scale_for_diameter(x, 0, 1)));
  // A zero position is replaced by 10 so that the result still depends on the speed, though at low
  // speeds it truncates to 0.
  if (r == 0) r = 10;
  const double divisor = get_setting(SETTING_DIMENSIONING) == 1 ? 11300000.0 : 1356000.0;
  // In metric, a radius of 50000 at 1000 rpm gives 3550000000 / 11300000, shown as 314. That
  // product would not fit 32 bits, hence the floating point.
  return int32_t(r * 71 * double(rpm) / divisor);
}

void take_lathe_spindle_lines(system_data_rec* live) {
  live->spindle_position = &spindle_z_channel_travel;
  live->spindle_z_travel = &spindle_z_channel_travel;
  // The null pointer is also the signal to draw_lathe_spindle_lines to leave out the second
  // spindle's label and value.
  live->second_spindle_z_travel = second_board_present.load() ? &second_spindle_z_channel_travel : nullptr;
  live->motor_z_count = &spindle_motor_z_channel_count;
  live->spindle_speed = int16_t(spindle_speed_word.load(std::memory_order_relaxed));
  live->motor_encoder_speed = spindle_motor_encoder_rpm;
  live->unclamp_mode = int16_t(tool_release_state);
  // The input reads 0 when the tool is released, so the shown value is its inverse.
  live->tool_release = read_input_bank2(LINPUT2_TOOL_RELEASED) == 0 ? 1 : 0;
  // This needs spindle_speed from above, so the two assignments must keep their order.
  live->surface_speed = lathe_debug_surface_speed(live->spindle_speed);
  live->surface_speed_flag = (spindle_speed_mode_word & SPINDLE_MODE_SURFACE_SPEED) ? -1 : 0;
  live->commanded_speed = commanded_spindle_speed;
}

void compare_lathe_spindle_lines(system_data_rec* live, const system_data_rec* shown) {
  auto mark = [&](int row, bool differs) {
    // Marks are only set here and never cleared, so a change that has not been drawn yet stays due
    // on the next pass.
    if (differs) live->marks[row] = -1;
  };
  // The counters are read when drawn: their rows are redrawn on every pass.
  live->marks[ROW_SP_Z] = -1;
  live->marks[ROW_SS_Z] = -1;
  live->marks[ROW_MOTOR_Z] = -1;
  mark(ROW_RPM, live->spindle_speed != shown->spindle_speed);
  mark(ROW_ENCODER_RPM, live->motor_encoder_speed != shown->motor_encoder_speed);
  mark(ROW_UNCLAMP, live->unclamp_mode != shown->unclamp_mode);
  mark(ROW_RELEASE, live->tool_release != shown->tool_release);
  // The flag decides the label's colour, so a change in it alone must also redraw the row.
  mark(ROW_SF, live->surface_speed != shown->surface_speed || live->surface_speed_flag != shown->surface_speed_flag);
  mark(ROW_SCM, live->commanded_speed != shown->commanded_speed);
}

void draw_lathe_spindle_lines(window_rec* w, system_data_rec* live, bool full) {
  const bool board2 = live->second_spindle_z_travel != nullptr;
  if (full) {
    static constexpr struct { const char* text; int16_t x, y; } labels[] = {
        {"SP Z CH Travel: ", 15, 127}, {"SP Mtr Zctra: ", 15, 155},   {"Spin RPM: ", 15, 169},
        {"SP MTR ENC RPM: ", 15, 183}, {"Unclamp Mode: ", 15, 197},   {"Tool Release: ", 15, 211},
        {"SCM: ", 315, 155},
    };
    for (const auto& l : labels) draw_value(w, l.x, l.y, l.text);
    // This label is kept out of the table because it depends on the second board, which is looked
    // up on each pass.
    if (board2) draw_value(w, 15, 141, "SS Z CH Travel: ");
  }
  auto due = [&](int row) {
    // A full draw ignores the marks but still clears them, so the next partial pass does not
    // repeat the rows just drawn.
    if (!full && !live->marks[row]) return false;
    live->marks[row] = 0;
    return true;
  };
  char text[32];
  auto line = [&](int row, int16_t x, int16_t y, const char* format, int32_t value) {
    if (!due(row)) return;
    format_string(text, format, value);
    draw_value(w, x, y, text);
  };
  // The three Z-channel counters are shown with their sign reversed; the stored words are not
  // changed.
  line(ROW_SP_Z, 150, 127, "%7ld", -counter(live->spindle_z_travel));
  if (board2) line(ROW_SS_Z, 150, 141, "%7ld", -counter(live->second_spindle_z_travel));
  line(ROW_MOTOR_Z, 150, 155, "%7ld", -counter(live->motor_z_count));
  line(ROW_RPM, 150, 169, "%7ld", live->spindle_speed);
  line(ROW_ENCODER_RPM, 150, 183, "%7ld", live->motor_encoder_speed);
  line(ROW_UNCLAMP, 150, 197, "%d", live->unclamp_mode);
  line(ROW_RELEASE, 150, 211, "%d", live->tool_release);
  // The mark is only looked at here, not taken through due: clearing it now would make the line
  // call for ROW_SF below skip the number.
  if (full || live->marks[ROW_SF]) {
    if (live->surface_speed_flag) set_window_colour(w, COLOUR_SURFACE_SPEED);
    draw_value(w, 315, 141, "SF: ");
    // Colour 0 is restored before the value, so only the label shows whether the surface speed
    // mode is on.
    set_window_colour(w, 0);
  }
  line(ROW_SF, 452, 141, "%6ld", live->surface_speed);
  line(ROW_SCM, 452, 155, "%5d", live->commanded_speed);
}

// Covers all the words this file defines, including those that only the other debug views use.
void reset_lathe_debug_view_words() {
  spindle_z_channel_travel = 0;
  second_spindle_z_channel_travel = 0;
  spindle_motor_z_channel_count = 0;
  spindle_motor_encoder_rpm = 0;
  spindle_position_counts = 0;
  debug_watch_word_2 = 0;
  debug_watch_address_3 = 0;
  servo_view_dump_flag_saved = 0;
}
