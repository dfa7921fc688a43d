// Stand-ins for the operator pages' services until the pages are built.
#include "pages/operator_pages.h"

#include <cstring>

#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/main_loop.h"
#include "executive/mode_words.h"

int32_t m30_counter_1;
int32_t m30_counter_2;
int16_t position_text_flag;
// PENDING: the manual-jog page keeps its position sets here with ADVANCED JOG.
int32_t manual_jog_position_sets[3][10];
// PENDING: the spindle readouts take it from the spindle load analog word.
int16_t spindle_load_pct;

// PENDING: with the manual-jog feature, reload the X, Y, Z travel limits into the controller.
void update_manual_jog_limits() {}
// PENDING: select a cell of the manual-jog page.
void select_manual_jog_cell(int16_t, int16_t) {}
// PENDING: the shifted jog keys of the manual-jog page.
int16_t handle_manual_jog_shift_key(int16_t key) { return key; }
// PENDING: the index jog of the manual-jog page.
int16_t handle_manual_jog_key(int16_t key) { return key; }
// PENDING: stop a running index jog and report whether one was stopping.
int16_t stop_index_jog() { return 0; }
// PENDING: select the machine system on the full positions page.
void show_machine_positions() {}
// PENDING: clear the calculator's entry flag, state 21.
void clear_calculator_entry() {}
// PENDING: select the first active maintenance item.
void select_first_maintenance_item() {}
// PENDING: disable an enabled A or B axis that the configuration does not allow.
void disable_unconfigured_rotary_axes() {}
// PENDING: clear the rotary diameter page's selection and reload the diameters.
void reset_rotary_diameter_page() {}
// PENDING: reset the calculator.
void reset_calculator() {}
// PENDING: the calculator takes the value and shows it on the HELP/CALC page.
void set_calculator_value(double) {}
// PENDING: reset the calculator pages.
void reset_calculator_pages(int16_t) {}
// PENDING: the manual-jog travel limits in view units.
void convert_travel_limits_for_view(int16_t) {}
// PENDING: mark the help page for rebuilding.
void mark_help_page_for_rebuild() {}
int32_t degrees_per_pocket;
// PENDING: store the default manual-jog limits and macro labels.
void set_default_jog_travel_limits() {}
// PENDING: the maintenance due check.
void check_maintenance_due() {}
// PENDING: work out which rotary axes are unclamped and report the code with set_unclamp_indicator.
void update_rotary_unclamp_indicator() {}
// PENDING: the axis letter, "LOAD" and the axis's load percent.
void draw_axis_load_line(int16_t, int16_t, int16_t) {}

void reset_operator_page_words() {
  m30_counter_1 = 0;
  m30_counter_2 = 0;
  position_text_flag = 0;
  degrees_per_pocket = 0;
  spindle_load_pct = 0;
  std::memset(manual_jog_position_sets, 0, sizeof manual_jog_position_sets);
}
