// The LATHE's POSITION page views: the four small position blocks, one
// coordinate system in large digits, the extra-axis and debug views, and the
// page's keys: the view list, ORIGIN, the debug command line and the
// data-file set written or read under one typed name. Opened with END on the
// POSITION display, as the MILL's sub-page display. CNC thread.
#include <cstring>
#include <iterator>

#include "diagnostics/debug_command.h"
#include "diagnostics/online_monitor.h"
#include "emulator/hw_hooks.h"
#include "emulator/tick_count.h"
#include "executive/controller_mailbox.h"
#include "executive/controller_registers.h"
#include "executive/discrete_io.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_conditions.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/reset.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/switch_bits.h"
#include "interpreter/graphics_view.h"
#include "interpreter/machine_queries.h"
#include "interpreter/modal_state.h"
#include "interpreter/run_control.h"
#include "lathe/devices/tailstock.h"
#include "lathe/diagnostics/debug_views_lathe.h"
#include "lathe/interpreter/move_builders.h"
#include "lathe/interpreter/offsets_lathe.h"
#include "lathe/pages/extra_axes.h"
#include "lathe/pages/lathe_positions.h"
#include "pages/axis_positions.h"
#include "pages/operator_pages.h"
#include "pages/position_overlay.h"
#include "pages/position_services.h"
#include "pages/position_subpages.h"
#include "screen/display_formats.h"
#include "screen/dual_text.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"
#include "transfer/device_manager.h"
#include "transfer/disk_transfer.h"
#include "transfer/file_board.h"

namespace {

// View codes of position_subpage_list.
constexpr int16_t VIEW_FOUR_BLOCKS = 0;
constexpr int16_t VIEW_OPERATOR = 1;  // 1..4: one system in large digits
constexpr int16_t VIEW_DIST_TO_GO = 4;
constexpr int16_t VIEW_SERVO_DATA = 5;
constexpr int16_t VIEW_DEBUG_FLAGS = 6;
constexpr int16_t VIEW_DEBUG_BLOCKS = 7;
constexpr int16_t VIEW_EMPTY_8 = 8;
constexpr int16_t VIEW_EXTRA_FIRST = 9;  // 9..12: the extra axes
constexpr int16_t VIEW_EXTRA_LAST = 12;
constexpr int16_t VIEW_BOARD2 = 13;
constexpr int16_t VIEW_MACHINE_DATA = 16;

constexpr int16_t LABEL_SYSTEM_NAME = 84;      // "OPERATOR", "WORK", "MACHINE", "DIST TO GO"
constexpr int16_t LABEL_SYSTEM_HEADER = 26;    // "    (OPERATOR)   " and the three others
constexpr int16_t LABEL_PRESS_UP_DOWN = 91;    // " coordinates - press ^/v"
constexpr int16_t COLOUR_SMALL_HEAD = 113;
constexpr uint8_t old_file_board_version = 8;  // boards up to this one take the short disk-keys text

constexpr int16_t tailstock_axis = 4;
constexpr int16_t handle_mode = 15;            // jog state of an axis on the manual handwheel
constexpr int16_t large_rows_per_axis = 4;
constexpr int16_t large_axes = 6;
constexpr int32_t large_limit_high = 99999999, large_limit_low = -9999999;
constexpr int16_t area_x = 0, area_y = 34, area_width = 1016, area_height = 658;

constexpr const char* block_letters = "XYZABCUVWS";

int32_t now() { return tick_count.load(std::memory_order_relaxed); }

bool debug_mode() { return debug_display_mode == DEBUG_DISPLAY_MODE_ON; }

bool axis_in_use(int16_t axis) { return !axis_disabled(axis) && axis_unavailable(axis) == 0; }

bool hydraulic_tailstock() { return (common_switch_3() & LCS3_HYDRAULIC_TAILSTOCK) != 0; }

bool small_layout() { return current_display == DISPLAY_COMMANDS; }

int16_t view_code() {
  if (position_subpage < 0 || position_subpage >= position_subpage_count) return VIEW_FOUR_BLOCKS;
  return position_subpage_list[position_subpage];
}

// RND5 KWZ ALL, or RND5 KWZ HANDWHEEL while X or Z is on the handwheel; never in the debug mode.
bool round_to_fives() {
  if (debug_mode()) return false;
  const int32_t cs4 = common_switch_4();
  if (cs4 & CS4_RND5_KWZ_ALL) return true;
  return (cs4 & CS4_RND5_KWZ_HANDWHEEL) && (axis_jog_states[0] == handle_mode || axis_jog_states[2] == handle_mode);
}

// The value in the axis's unit (a tenths value divided by 10) brought to the
// nearest multiple of 5: a remainder above 2 goes up, below -2 down.
int32_t nearest_five(int32_t units) {
  const int32_t r = units % 5;
  if (r > 2) return units + (5 - r);
  if (r < -2) return units - (5 + r);
  return units - r;
}

// The value of a block line in tenths of the unit (0.0001 mm, 0.0001 degree).
int32_t block_value(int16_t axis, int16_t system, int16_t simulated) {
  int32_t value = get_lathe_axis_display_position(simulated, system, axis);
  const bool x_or_z = axis == 0 || axis == 2;
  // Mended: every axis the lathe keeps in its unit (Y too, not only U, V and
  // W) is widened to tenths, so the four and five decimals read right.
  if (simulated ? true : !x_or_z) {
    if (!(axis == tailstock_axis && hydraulic_tailstock())) value *= 10;
  }
  return value;
}

void set_head_colour(bool small) {
  if (small) set_colour(COLOUR_SMALL_HEAD);
}

// The work offset's code as the WORK head shows it (the YASNAC tool shift
// in its place).
void print_work_code() {
  char text[24];
  format_work_offset_text(text, int16_t(sizeof text), 0);
  print_formatted("%s", text);
}

}  // namespace

void draw_position_block(int16_t col, int16_t row, int16_t system, int16_t simulated) {
  const int16_t code = view_code();
  if (system == -1) system = code >= VIEW_OPERATOR && code <= VIEW_DIST_TO_GO ? int16_t(code - 1) : POS_MACHINE;
  if (system < POS_OPERATOR || system > POS_DIST_TO_GO) return;
  const bool small = small_layout();
  // 1. the head
  if (small) {
    set_head_colour(true);
    const char* name = get_label_text(int16_t(LABEL_SYSTEM_NAME + system));
    print_text_field(name, system == POS_WORK ? int16_t(get_text_length(name) + 1) : int16_t(14), col, row, 0, 0);
    if (system == POS_WORK) print_work_code();
    print_text_field(get_label_text(LABEL_PRESS_UP_DOWN), 24, int16_t(col + 13), row, 0, 0);
    set_colour(default_colour_attribute);
  } else {
    goto_text_cell(col, row);
    put_text("   ");
    const char* head = get_label_text(int16_t(LABEL_SYSTEM_HEADER + system));
    if (system == POS_WORK) {
      // The WORK head ends after its name; the offset code follows.
      char text[32];
      copy_string_bounded(text, head, sizeof text - 1);
      text[sizeof text - 1] = 0;
      for (int n = int(std::strlen(text)); n > 0 && text[n - 1] == ' '; --n) text[n - 1] = 0;
      put_text(text);
      print_work_code();
    } else {
      put_text(head);
    }
  }
  // 2. and 3. the axes
  const int16_t shown_system = system == POS_DIST_TO_GO && is_position_overlay_active() ? POS_DIST_TO_OVERLAY : system;
  const bool dashes = shown_system == POS_DIST_TO_OVERLAY && get_position_overlay_grade() == OVERLAY_GRADE_IDLE;
  const int16_t limit = small ? 6 : 8;
  const bool rnd5 = round_to_fives();
  int16_t listed = 0, line_col = col, line_row = int16_t(row + 1);
  for (int16_t a = 0; a < config_axis_count && listed < limit; ++a) {
    if (!axis_in_use(a)) continue;
    char units[8] = {};
    const bool four_decimals = get_axis_unit_label(units, a) != 0;
    int32_t value = block_value(a, shown_system, simulated);
    // The last digit is not shown: the value is brought to the unit, by
    // RND5 KWZ to the nearest five of the unit's truncated value, else to the
    // nearest unit, so a move to Z-1.1 reads -1.1000 whatever the counts give.
    if (rnd5) value = nearest_five(value / 10) * 10;
    else if (!debug_mode()) value = tenths_to_axis_units(value) * 10;
    char text[32];
    const bool tailstock = a == tailstock_axis && hydraulic_tailstock();
    int16_t tailstock_moved = -1;
    if (tailstock) tailstock_moved = format_tailstock_position(get_lathe_axis_display_position(0, shown_system, a), text);
    else if (four_decimals) format_string(text, "%.4f", value / 10000.0);
    else format_string(text, "%.5f", value / 100000.0);
    if (dashes) mask_position_digits(text, int16_t(std::strlen(text)));
    align_text_right(text, 13);
    text[13] = 0;
    if (!debug_mode() && !tailstock) text[12] = ' ';  // the last digit is not shown
    const int32_t at = simulated && a < 10 ? graphics_positions[a] : (a < 10 ? axis_position_regs[a][1].load(std::memory_order_relaxed) : 0);
    const int16_t zero_state = a < 10 ? axis_zeroed[a].load(std::memory_order_relaxed) : 0;
    const bool inverse = (at == 0 && zero_state == -1) || (tailstock && tailstock_moved == 0 && zero_state != 0);
    const char name[2] = {a < 10 ? block_letters[a] : ' ', 0};
    goto_text_cell(line_col, line_row);
    if (inverse) put_text_inverse(name);
    else put_text(name);
    put_text(text);
    put_text(units);
    ++listed;
    ++line_row;
    if (small && listed % 3 == 0) {
      line_row = int16_t(row + 1);
      line_col = int16_t(line_col + 20);
    }
  }
  // 4. the auxiliary axes under MACHINE
  const int32_t aux = get_setting(SETTING_AUX_AXIS_NUMBER);
  if (system == POS_MACHINE && aux > 0) {
    for (int16_t i = 0; i < aux && i < aux_axis_slots; ++i) {
      goto_text_cell(line_col, line_row++);
      draw_aux_axis_position(i);
    }
  }
  // 5. the disk keys of LIST PROG on the POSITION display
  if (operating_mode == MODE_LIST_PROG && current_display == DISPLAY_POSITION) {
    const int16_t keys_row = int16_t((current_graphics_driver ? current_graphics_driver->viewport_rows : 0) - 5);
    goto_text_cell(0, keys_row);
    if (file_board_version_major <= old_file_board_version) {
      put_text(get_status_text(STATUS_DISK_KEYS));
    } else {
      put_text(get_label_text(LABEL_DISK_KEYS));
      char directory[96];
      get_device_directory_path(directory, sizeof directory);
      put_text(directory);
    }
  }
}

void draw_four_position_blocks() {
  draw_position_block(22, 2, POS_OPERATOR, 0);
  draw_position_block(42, 2, POS_WORK, 0);
  draw_position_block(22, 11, POS_MACHINE, 0);
  draw_position_block(42, 11, POS_DIST_TO_GO, 0);
}

void draw_large_positions(int16_t x, int16_t first_axis, int16_t system) {
  const int16_t shown_system = system == POS_DIST_TO_GO && is_position_overlay_active() ? POS_DIST_TO_OVERLAY : system;
  const bool rnd5 = round_to_fives();
  // The handle drives X and Z together while both are on it.
  const bool xz_handle = axis_jog_states[0] == handle_mode && axis_jog_states[2] == handle_mode;
  const bool blink_off = (now() & 0x18) == 0;
  int16_t row = 2, listed = 0;
  for (int16_t a = first_axis; a < config_axis_count && listed < large_axes; ++a) {
    if (!axis_in_use(a)) continue;
    char units[8] = {};
    const bool three = get_axis_unit_label(units, a) != 0;
    int32_t value = get_lathe_axis_display_position(0, shown_system, a);
    if (a == 0 || a == 2) value = rnd5 ? nearest_five(value / 10) : tenths_to_axis_units(value);
    const bool blinking = (xz_handle && (a == 0 || a == 2)) || (operating_mode == MODE_JOG && a == jog_axis);
    const char name[3] = {blinking && blink_off ? ' ' : (a < 10 ? block_letters[a] : ' '), ' ', 0};
    char text[48];
    if (a == tailstock_axis && hydraulic_tailstock()) {
      char number[24];
      format_tailstock_position(value, number);
      format_string_n(text, 48, "%s%s", name, number);
    } else {
      format_large_value_within(text, name, value, !three, false, large_limit_high, large_limit_low);
    }
    goto_text_cell(x, row);
    put_text_large(text);
    goto_text_cell(57, int16_t(row + 2));
    put_text(units);
    row = int16_t(row + large_rows_per_axis);
    ++listed;
  }
  for (; listed < large_axes; ++listed, row = int16_t(row + large_rows_per_axis))
    clear_text_block(x, row, 44, large_rows_per_axis);
}

void build_position_subpages() {
  int16_t n = 0;
  const auto add = [&n](int16_t code) {
    if (n < position_subpage_list_size) position_subpage_list[n++] = code;
  };
  for (int16_t k = VIEW_FOUR_BLOCKS; k <= VIEW_DIST_TO_GO; ++k) add(k);
  const bool board2 = second_board_present.load(std::memory_order_relaxed) != 0;
  bool extra = false;
  for (int16_t a = 6; a < config_axis_count; ++a) extra = extra || axis_in_use(a);
  if (board2 && extra)
    for (int16_t k = VIEW_EXTRA_FIRST; k <= VIEW_EXTRA_LAST; ++k) add(k);
  if (debug_mode()) {
    add(VIEW_SERVO_DATA);
    if (board2) add(VIEW_BOARD2);
    add(VIEW_MACHINE_DATA);
    add(VIEW_DEBUG_FLAGS);
    add(VIEW_DEBUG_BLOCKS);
    add(VIEW_EMPTY_8);
  }
  position_subpage_count = n;
  if (position_subpage >= n) position_subpage = 0;
}

namespace {

// F2 and F3 in LIST PROG: the data-file set under the one typed name.
void data_file_set_key(int16_t key) {
  char name[input_line_size];
  if (!take_data_file_name(name)) return;
  if (key == KFUN2) {
    static constexpr data_table_file tables[] = {{1, ".OFS"}, {3, ".VAR"}, {2, ".SET"}, {0, ".PAR"}, {6, ".HIS"}};
    save_data_file_set(name, tables, int16_t(std::size(tables)));
  } else {
    static constexpr data_table_file tables[] = {{0, ".PAR"}, {2, ".SET"}, {1, ".OFS"}, {3, ".VAR"}};
    load_data_file_set(name, tables, int16_t(std::size(tables)));
  }
  clear_input_line();
}

bool is_debug_view(int16_t code) {
  return code == VIEW_SERVO_DATA || code == VIEW_DEBUG_FLAGS || code == VIEW_BOARD2 || code == VIEW_MACHINE_DATA;
}

void position_page_keys(int16_t code) {
  switch (current_key) {
    case KUP:
    case KPUP:
      step_position_subpage(-1);
      break;
    case KDOWN:
    case KPDOWN:
      step_position_subpage(1);
      break;
    case KZORIG:
      if (code != VIEW_OPERATOR) return;
      set_operator_origin();
      break;
    case KWRITE:
      if (debug_mode() && std::strncmp(input_line, "GRID", 4) == 0) {
        apply_grid_offset_command(input_line);
      } else if (code == VIEW_SERVO_DATA && std::strncmp(input_line, "DP ", 3) == 0) {
        // The servo data view takes DP itself, against its saved dump flag.
        return;
      } else if (is_debug_view(code) && input_line_length > 0) {
        // Every address goes through the control address map: an unmapped
        // read gives 0 and a write outside a writable area is refused.
        const uint16_t words = code == VIEW_DEBUG_FLAGS ? DEBUG_WORDS_ALL : uint16_t(DEBUG_WORDS_OTHERS | DEBUG_WORDS_CHANGING);
        run_debug_words(words, nullptr);
        clear_input_line();
      } else {
        return;
      }
      break;
    case KFUN2:
    case KFUN3:
      if (operating_mode != MODE_LIST_PROG || input_line_length == 0) return;
      data_file_set_key(current_key);
      break;
    case KFUN4:
      if (input_line_length == 0) return;
      save_table_to_disk(5);
      clear_input_line();
      break;
    default:
      return;
  }
  current_key = 0;
  subpage_drawn_entry = -1;
}

void draw_view(int16_t code) {
  if (code == VIEW_FOUR_BLOCKS || code == VIEW_DEBUG_BLOCKS || code == 14 || code == 15) {
    draw_four_position_blocks();
  } else if (code >= VIEW_OPERATOR && code <= VIEW_DIST_TO_GO) {
    draw_large_positions(20, 0, int16_t(code - 1));
  } else if (code >= VIEW_EXTRA_FIRST && code <= VIEW_EXTRA_LAST) {
    // The extra axes C to Ss, three rows each; the rows below the last are cleared.
    const int16_t drawn = draw_extra_axis_positions(code);
    clear_text_block(2, int16_t(2 + drawn * 3), 78, int16_t(3 * (last_extra_axis - first_extra_axis + 1 - drawn)));
  } else if (code == VIEW_SERVO_DATA) {
    draw_lathe_servo_data_view();
  } else if (code == VIEW_BOARD2) {
    show_servo_diagnostics();
  } else if (code == VIEW_MACHINE_DATA) {
    draw_lathe_machine_data_view();
  }
  // 6 and 8 draw nothing.
}

}  // namespace

void handle_position_subpage() {
  int16_t x, y, w, h;
  get_viewport(&x, &y, &w, &h);
  set_viewport(area_x, area_y, area_width, area_height);
  build_position_subpages();
  position_page_keys(view_code());
  const int16_t code = view_code();
  const bool key_waits = current_key != 0;
  if (subpage_drawn_entry != position_subpage || key_waits ||
      int32_t(uint32_t(now()) - uint32_t(subpage_drawn_tick)) >= subpage_redraw_ticks) {
    if (subpage_drawn_entry != position_subpage) {
      if (code == VIEW_SERVO_DATA || code == VIEW_BOARD2) restart_screen(80);
      clear_text_viewport();
      clear_viewport();
    }
    draw_view(code);
    subpage_drawn_entry = position_subpage;
    subpage_drawn_tick = now();
  }
  set_viewport(x, y, w, h);
}
