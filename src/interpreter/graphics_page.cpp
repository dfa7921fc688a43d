// The GRAPHICS page: draw pass, zoom keys, execution speed, status window,
// key-help line and the travel marks of the three views. CNC thread.
#include "interpreter/graphics_page.h"

#include <algorithm>
#include <span>

#include "config.h"
#include "emulator/hw_hooks.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/operating_modes.h"
#include "executive/settings_access.h"
#include "executive/spindle.h"
#include "executive/switch_bits.h"
#include "interpreter/block_executor.h"
#include "interpreter/execution.h"
#include "interpreter/graphics_ring.h"
#include "interpreter/graphics_simulation.h"
#include "interpreter/graphics_view.h"
#ifndef ZELK_MILL
#include "lathe/pages/graphics_plot.h"
#endif
#include "interpreter/machine_queries.h"
#include "interpreter/motion_queue.h"
#include "program/edit_cursor.h"
#include "program/edit_pages.h"
#include "program/editor_menus.h"
#include "screen/display_task.h"
#include "screen/draw_primitives.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"
#include "screen/window_widget.h"
#include "toolchanger/tool_changer.h"
#include "transfer/dnc.h"

// Runs the GRAPHICS page as a repeated draw pass that also carries out the keys. graphics_page_key
// only stores a key; the next run_graphics_page hands it to handle_graphics_key and clears it.
// Zoom keys change zoom_box, and KWRITE turns the box into the new view scale and redraws the
// page. The drawing functions share view_rect_table for the window positions, and help_topic
// decides both the help line and whether the zoom keys act.
int16_t graphics_page_key_pending;
int16_t execution_speed = 30;
int32_t edit_return_position;

namespace {

constexpr int16_t RECT_TOOL_PATH = 1, RECT_INSET = 2, RECT_Z_VIEW = 3, RECT_STATUS = 4;
constexpr int16_t execution_speed_full = 30;
constexpr int16_t execution_speed_step = 3;
constexpr int32_t zoom_box_minimum = 5000;  // a box is not shrunk below this width and height
constexpr int16_t help_line_x = 3, help_line_y = 430;

// The key-help line by help_topic: the text (setup texts), its width; -1 no text, -2 an empty text.
struct help_line_row {
  int16_t topic;
  int16_t text;
  int16_t width;
};
constexpr help_line_row help_lines[] = {
    {2, 3, 320},   {5, -2, 200},  {6, 14, 200},  {7, 15, 200},  {8, 23, 200},  {9, 24, 200},  {10, 25, 200},
    {11, 26, 200}, {12, 27, 200}, {13, 20, 200}, {14, 19, 200}, {16, 16, 200}, {17, 15, 200}, {18, 18, 200},
    {19, 21, 200}, {20, 22, 200},
};

const view_rect_rec& rect(int16_t n) { return view_rect_table[n]; }

// Motion alone does not block the keys. They are refused when no single-block stop is in effect
// (single_block_stop not negative), or when the record at the queue's read index is marked as one
// without a single stop.
bool machine_busy_for_keys() {
  const motion_block_rec& r = motion_queue[motion_queue_read_index.load(std::memory_order_acquire)];
  return is_machine_in_motion() && (single_block_stop.load() >= 0 || (r.marks & MARK_NO_SINGLE_STOP));
}

void say(int16_t n) { show_message(get_message_text(n), 0); }

// Erases the zoom box in both views by drawing it again.
void erase_zoom_box() {
  // Has to run before zoom_box changes: the second drawing removes the first only if it covers the
  // same pixels.
  draw_zoom_box(RECT_TOOL_PATH);
  draw_zoom_box(RECT_INSET);
}

// The lathe converts the box with its own axis scaling on every step.
void show_moved_zoom_box() {
#ifndef ZELK_MILL
  if constexpr (is_lathe) {
    update_zoom_window(RECT_INSET);
    clear_graphics_window(RECT_STATUS);
    draw_graphics_window(RECT_STATUS);
    update_zoom_window(RECT_TOOL_PATH);
    return;
  }
#endif
  draw_zoom_box(RECT_TOOL_PATH);
  clear_graphics_window(RECT_STATUS);
  draw_graphics_window(RECT_STATUS);
  draw_zoom_box(RECT_INSET);
}

// The inset view's plot: the lathe's inset marker or the mill's inset segment.
void plot_inset(int16_t type) {
#ifndef ZELK_MILL
  plot_inset_marker(type);
#else
  plot_inset_segment(type);
#endif
}

void move_zoom_box(int32_t dx, int32_t dy) {
  erase_zoom_box();
  zoom_box.left += dx;
  zoom_box.right += dx;
  zoom_box.top += dy;
  zoom_box.bottom += dy;
  show_moved_zoom_box();
}

// Box coordinates run from the negative extents up to 0, with left below right and bottom below
// top. The arrow keys test the edge as it stands before the step, while KPUP tests the enlarged
// box.
void handle_zoom_key(int16_t key) {
  zoom_box_rec& z = zoom_box;
  switch (key) {
    case KLEFT:
      if (z.left > graphics_extent_x) move_zoom_box(-z.step_x, 0);
      break;
    case KRIGHT:
      if (z.right < 0) move_zoom_box(z.step_x, 0);
      break;
    case KUP:
      if (z.top < 0) move_zoom_box(0, z.step_y);
      break;
    case KDOWN:
      if (z.bottom > inset_extent_y) move_zoom_box(0, -z.step_y);
      break;
    case KPUP: {
      // The four new edges are worked out first, so a box that would not fit leaves both zoom_box
      // and the screen untouched.
      const int32_t right = z.right + z.step_x, left = z.left - z.step_x;
      const int32_t top = z.top + z.step_y, bottom = z.bottom - z.step_y;
      if (!(right < 0 && left >= inset_extent_x && bottom >= inset_extent_y && top <= 0)) {
        current_key = 0;
        return;
      }
      erase_zoom_box();
      z.right = right;
      z.left = left;
      z.top = top;
      z.bottom = bottom;
      show_moved_zoom_box();
      break;
    }
    case KPDOWN:
      // Each step takes step_x off both sides, so this test keeps the width above 100: with step_x
      // 100 a box 300 wide is left alone, since 150 is not more than 150.
      if ((z.right - z.left) / 2 <= z.step_x + 50) break;
      erase_zoom_box();
      // The size is tested before the step, so a box 5100 wide and high still shrinks to 4900 with
      // steps of 100. At 5000 or less the box keeps its size but is drawn again below, because it
      // has already been erased.
      if (z.right - z.left > zoom_box_minimum && z.top - z.bottom > zoom_box_minimum) {
        z.right -= z.step_x;
        z.left += z.step_x;
        z.top -= z.step_y;
        z.bottom += z.step_y;
      }
      show_moved_zoom_box();
      break;
    default: break;
  }
}

// The view height the box stands for, at most the full view's.
int32_t zoom_box_height() { return std::min(zoom_box.top - zoom_box.bottom, -inset_extent_y); }

void draw_status_if_due() {
  if (!graphics_status_pending) return;
  // Cleared before drawing, so a request raised while the window is drawn is kept for the next
  // pass.
  graphics_status_pending = 0;
  clear_graphics_window(RECT_STATUS);
  draw_graphics_window(RECT_STATUS);
}

}  // namespace

// --- the page's draw and key functions ---

void graphics_page_draw(screen_window_rec* rec) {
  window_rec* win = &rec->window;
  if (rec->drawn == 0)
    create_window(win, "GRAPHICS", 3, 7, win->x0, win->y0, desc_width(rec->desc), desc_height(rec->desc));
  run_graphics_page(rec);
}

// Holds one key only: a second key before the next pass replaces the first. KFUN3 is reported as
// used up by returning 0; the other keys are stored and also handed back to the caller.
int16_t graphics_page_key(int16_t key) {
  graphics_page_key_pending = key;
  return key == KFUN3 ? int16_t(0) : key;
}

void run_graphics_page(screen_window_rec* rec) {
  window_rec* win = &rec->window;
  set_foreground(0);
  set_window_highlight(win, page_frame_colour(), page_background(rec->page_id));
  set_background(uint8_t(page_background(rec->page_id)));
  if (rec->redraw) draw_window(win, -1);
  // A start from standstill first gives an empty, freshly scaled picture. While the cycle already
  // runs, KSTART leaves the plot alone and only shows the speed again.
  if (graphics_page_key_pending == KSTART && !cycle_running) {
    draw_window(win, -1);
    redraw_graphics_page(rec, 1);
  }
  handle_graphics_key(rec, graphics_page_key_pending, rec->redraw);
  graphics_page_key_pending = 0;
}

void handle_graphics_key(screen_window_rec* rec, int16_t key, int16_t first) {
  window_rec* win = &rec->window;
  // 1.
  if (cycle_running) edit_return_position = edit_position;
  // 2. The first pass: the ring is kept only when the page was the last one drawn.
  if (first) {
    // The tool picture starts without a turning spindle. The real spindles
    // keep turning: a GRAPHICS run drives nothing of the machine, and the
    // words its spindle blocks write are put back as the page is left.
    spindle_direction = 0;
    if (shown_display != DISPLAY_GRAPHICS) clear_graphics_ring();
    // The setting is a tenth of the view height, and KWRITE divides by 10 again when it stores
    // one. The product is formed in 64 bits so a large setting cannot overflow the multiplication.
    graphics_view_height = held_word(int64_t(get_setting(SETTING_GRAPH_SCALE)) * 10);
    redraw_graphics_page(rec, 1);
    draw_execution_speed(win);
  }
  // 3.
  if (key) {
    if (dnc_help_window_open) show_dnc_help_window(0);
    switch (key) {
      case KLEFT:
      case KRIGHT:
      case KUP:
      case KDOWN:
      case KPUP:
      case KPDOWN:
        // help_topic serves as the zoom mode switch: until KFUN2 has set it, the arrow and page
        // keys, KHOME and KWRITE do nothing here.
        if (help_topic == HELP_TOPIC_ZOOM) handle_zoom_key(key);
        break;
      case KHOME:
        if (help_topic != HELP_TOPIC_ZOOM) break;
        clear_graphics_window(RECT_TOOL_PATH);
        init_graphics_view(1);
        redraw_graphics_page(rec, 1);
        break;
      // edit_return_position follows edit_position on every pass while the cycle runs, so a reset
      // takes the editor back to where the last running pass stood. The ring is cleared on any
      // reset, with or without the change of display.
      case KRESET:
        if (operating_mode == MODE_EDIT && get_edit_simulation_flag(0)) {
          edit_position = edit_return_position;
          change_display(DISPLAY_EDIT);
        }
        clear_graphics_ring();
        break;
      case KWRITE: {
        if (help_topic != HELP_TOPIC_ZOOM) break;
        clear_graphics_window(RECT_TOOL_PATH);
        const int32_t h = zoom_box_height();
        // The box height becomes the height of the whole view. Right and top are at or below 0
        // inside the view, so their negated values are stored as distances from its edge.
        graphics_view_height = h;
        set_graphics_zoom_settings(h / 10, -zoom_box.right, -zoom_box.top, 0);
        redraw_graphics_page(rec, 2);
        break;
      }
      case KSTART: draw_execution_speed(win); break;
      case KFUN1:
        if (machine_busy_for_keys())
          say(MESSAGE_WAIT_OR_RESET);
        else
          show_dnc_help_window(-1);
        break;
      case KFUN2:
        if (machine_busy_for_keys()) {
          say(MESSAGE_WAIT_OR_RESET);
        } else if (get_setting(SETTING_3D_GRAPHICS) != 0) {
          say(MESSAGE_NO_ZOOM_IN_3D);
        } else if (help_topic != HELP_TOPIC_ZOOM) {
          help_topic = HELP_TOPIC_ZOOM;
          draw_graphics_help_line(win);
          draw_zoom_box(RECT_TOOL_PATH);
          clear_graphics_window(RECT_STATUS);
          draw_graphics_window(RECT_STATUS);
        }
        break;
      case KFUN3:
        // The speed moves between 0 and 30 in steps of 3; the test before each step keeps it
        // inside that range.
        if (execution_speed >= execution_speed_step) execution_speed = int16_t(execution_speed - execution_speed_step);
        draw_execution_speed(win);
        break;
      case KFUN4:
        if (execution_speed < execution_speed_full) execution_speed = int16_t(execution_speed + execution_speed_step);
        draw_execution_speed(win);
        break;
      default: break;
    }
  }
  // 4.
  draw_status_if_due();
  // Runs on every pass, key or not, and comes last so the segments are drawn after the windows
  // have been cleared and framed.
  replay_graphics_segments();
}

// Mode 0 keeps the inset window's contents and skips the tool path's type 3 plot; modes 1 and 2
// clear the inset and plot both views. Mode 2, used after KWRITE, adds a type 1 plot to each. The
// scales are set up before anything is drawn, as the windows and plots that follow depend on them.
void redraw_graphics_page(screen_window_rec* rec, int16_t mode) {
  window_rec* win = &rec->window;
  set_background(uint8_t(page_background(rec->page_id)));
  setup_graphics_scales(mode);
  fit_inset_window_aspect();
  if (mode != 0) clear_graphics_window(RECT_INSET);
  // The LATHE's page has no Z-height view (window 3), nor its label and mark.
  if constexpr (!is_lathe) clear_graphics_window(RECT_Z_VIEW);
  // Wipes the help text and also marks the window as closed.
  if (dnc_help_window_open) clear_graphics_message_area();
  if (current_page == PAGE_GRAPHICS) draw_graphics_help_line(win);
  for (int16_t n : {int16_t(0), RECT_TOOL_PATH, RECT_Z_VIEW, int16_t(5)})
    if (!is_lathe || n != RECT_Z_VIEW) draw_graphics_window(n);
  draw_zoom_box(RECT_INSET);
  clear_graphics_window(RECT_STATUS);
  draw_graphics_window(RECT_STATUS);
  if constexpr (!is_lathe) {
    draw_window_field_text(win, int16_t(rect(RECT_Z_VIEW).x0 + 6), int16_t(rect(RECT_Z_VIEW).y0 + 2), "Z", 1, 0);
    reset_work_zero_line();
  }
  // The plots start again from the current point.
  plot_path_segment(0);
  plot_inset(0);
  if (mode != 0) plot_path_segment(3);
  plot_inset(3);
  if (mode == 2) {
    plot_path_segment(1);
    plot_inset(1);
  }
  if (get_edit_simulation_flag(0))
    draw_window_field_text(win, 290, 410, get_setup_page_text(SETUP_RETURN_TO_EDITOR), 300, FIELD_RIGHT);
}

// --- the views ---

void draw_graphics_window(int16_t n) {
  // rect() does not check its index, so numbers from outside are stopped here.
  if (n < 0 || n >= view_rect_count) return;
  const view_rect_rec& r = rect(n);
#ifndef ZELK_MILL
  // The lathe's views draw their own frames and travel marks.
  if (n >= RECT_TOOL_PATH && n <= RECT_Z_VIEW) {
    draw_view_marks(n);
    return;
  }
  draw_rect_table_frame(r.x0, r.y0, r.x1, r.y1, 1, n);
#else
  draw_rect_table_frame(r.x0, r.y0, r.x1, r.y1, 1, n);
  if (n == RECT_TOOL_PATH) draw_view_travel_marks();
  if (n == RECT_INSET) draw_inset_travel_marks();
  if (n == RECT_Z_VIEW) draw_z_view_marks();
#endif
}

void clear_graphics_window(int16_t n) {
  if (n < 0 || n >= view_rect_count) return;
  const view_rect_rec& r = rect(n);
  // Rectangles without the frame flag are left as they are, so a call for one of them has no
  // effect.
  if (r.flags & VIEW_RECT_HAS_FRAME) clear_area(r.x0, r.y0, r.x1, r.y1);
}

void draw_graphics_status(int16_t col, int16_t row) {
  char value[48];
  // The same whole number is shown with three decimals when the setting is 1 and with four
  // otherwise.
  if (get_setting(SETTING_DIMENSIONING) == 1)
    format_fixed3(zoom_box_height(), value);
  else
    format_fixed4(zoom_box_height(), value);
  goto_text_cell(col, row);
  put_text(get_setup_page_text(SETUP_Y_SIZE));
  goto_text_cell(int16_t(col + 7), row);
  put_text(value + 2);  // the ten-character field without its first two blanks
  goto_text_cell(col, int16_t(row + 1));
  print_text_padded(get_setup_page_text(SETUP_TOOL), 13);
  char tool[16];
  format_string(tool, "%2d", simulated_tool);
  print_text_padded(tool, 2);
}

void draw_execution_speed(window_rec* win) {
  char text[80];
  // Dividing first is exact because the speed is a multiple of 3: 30 shows 100%, 27 shows 90% and
  // 3 shows 10%.
  format_string(text, "%s %d%%", get_heading_text(is_mill ? HEADING_EXECUTION_SPEED : HEADING_EXECUTION_SPEED_LATHE), execution_speed / 3 * 10);
  draw_window_field_text(win, 420, 430, text, 200, 0);
}

void draw_graphics_help_line(window_rec* win) {
  set_window_colour(win, 0);
  set_window_opaque_text(win, 1);
  if (help_topic == HELP_TOPIC_GRAPHICS) {
    if (operating_mode == MODE_DNC)
      draw_window_field_text(win, help_line_x, help_line_y, get_setup_page_text(SETUP_DNC_GRAPHICS_KEYS), 200, 0);
    else
      draw_window_field_text(win, help_line_x, help_line_y, get_setup_page_text(SETUP_GRAPHICS_KEYS), 320, 0);
    return;
  }
  // The editor's help window keeps topic 6 for when it closes.
  if (help_topic == HELP_TOPIC_QUICK_CODE_BLOCK && current_display == DISPLAY_EDIT &&
      (editor_flags & EDITOR_HELP_SHOWN)) {
    help_saved_topic = HELP_TOPIC_QUICK_CODE_BLOCK;
    return;
  }
  // The first row with the current topic wins. A topic without a row draws nothing, so whatever
  // stands on the line stays there.
  for (const help_line_row& h : help_lines) {
    if (h.topic != help_topic) continue;
    // The LATHE has no tool-management or pallet pages: nothing past topic 12.
    if (is_lathe && h.topic > 12) return;
    draw_window_field_text(win, help_line_x, help_line_y, h.text < 0 ? "" : get_setup_page_text(h.text), h.width, 0);
    return;
  }
}

void clear_graphics_message_area() {
  const int16_t first = int16_t(get_screen_metric(4) - 4);
  static const char blanks[] = "                                        ";  // 40
  // Blanks columns 40 to 79 of four rows. Wide-text languages get a padded empty text first, which
  // moves the text position, so it is set back to column 40 before the plain blanks.
  for (int16_t row = first; row < first + 4; ++row) {
    goto_text_cell(40, row);
    if (is_wide_text_language()) {
      print_text_padded("", 40);
      goto_text_cell(40, row);
    }
    put_text(blanks);
  }
  // The flag has to agree with the screen: left set, the next key would close a help window that
  // has already been wiped.
  dnc_help_window_open = 0;
}

void reset_graphics_page_words() {
  graphics_page_key_pending = 0;
  execution_speed = 30;
  edit_return_position = 0;
}
