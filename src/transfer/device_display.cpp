// The device manager's drawing: the current-directory line, the 23 listing
// rows with the up-directory picture, the selection and active marks, the
// scroll bar, the summary (files, or programs with free memory), the
// selection line, the legend box, the USB status columns, the capacity
// lines of newer boards, the device-open error, the line shown while the
// file server starts and the hint box. Texts go through the tab strip's
// window (client positions); frame lines and marks are placed in the
// window's own pixels. CNC thread.
#include <cstdio>
#include <cstring>

#include "config.h"
#include "emulator/resources.h"
#include "emulator/tick_count.h"
#include "program/program_memory.h"
#include "screen/dual_text.h"
#include "screen/draw_primitives.h"
#include "screen/fonts.h"
#include "screen/frame_buffer_driver.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"
#include "screen/tab_lists.h"
#include "transfer/device_manager.h"
#include "transfer/file_board.h"
#include "transfer/file_requests.h"

// Paints the parts of the device manager page and keeps the small state that lasts between calls.
// draw_device_listing is the main pass: it corrects the cursor, draws the directory line and rows,
// then the marks, and ends with the scroll bar, summary and legend. The helpers set a colour,
// draw, and put the old value back, because the tab strip's window and the drawing colours are
// shared. Legend, waiting line and hint have windows of their own, created on first use and
// forgotten by reset_device_display_words. Waiting line and hint go by the tick counter, so they
// need repeated calls to move on.
char device_hint_text[256];
char device_summary_text[96];
char device_selection_text[96];

namespace {

constexpr int16_t label_no_program = 17;   // "  NO PROGRAM"
constexpr int16_t label_one_program = 18;  // "   1 PROGRAM"
constexpr int16_t label_programs = 19;     // " PROGRAMS"
constexpr int16_t label_free = 20;         // " FREE"
constexpr int16_t row_x = 24, row_top = 26, row_height = 14, row_width = 572;
constexpr int16_t row_colour = 192, cursor_background = 63;
constexpr int16_t hint_ticks = 30;
// The hint box (310 x 60) and its text area: 2 pixels in from the left, top
// and right, down to the box's bottom edge. A wrapped row is drawn only when
// it ends within the area, so the area runs to the edge: four rows of the
// 14-pixel font (the longest hint takes four) end at 58.
constexpr int16_t hint_x = 290, hint_y = 407, hint_width = 310, hint_height = 60;
constexpr int16_t hint_margin = 2;

window_rec legend_window;
window_rec waiting_window;
window_rec hint_window;
int32_t hint_shown_at;
int16_t hint_flag;
// Set once the hint has been redrawn in its settled colour, so that later calls without text do
// not draw it again.
int16_t hint_settled;
// Tick of the last waiting line drawn; 0 stands for none yet and lets the first call draw without
// delay.
int32_t waiting_drawn_at;
int16_t waiting_dots;

window_rec* tab_window() { return &get_device_tab_list()->window; }
int32_t page_colour() { return page_background(PAGE_DEVICE_MANAGER); }

// A text at a client position of the tab strip's window, on background.
void put_text(int16_t x, int16_t y, const char* text, int16_t colour, int32_t background, int16_t cells) {
  window_rec* w = tab_window();
  // The window is shared with other drawing, so its three text settings are kept here and put back
  // after the text.
  const int16_t old_colour = w->colour;
  const int32_t old_background = w->background, old_opaque = w->opaque_text;
  w->colour = colour;
  w->background = background;
  w->opaque_text = 1;
  draw_window_text(w, x, y, text, cells);
  w->colour = old_colour;
  w->background = old_background;
  w->opaque_text = old_opaque;
}

// Clears a client rectangle of the tab strip's window to the page background.
void clear_client(int16_t x, int16_t y, int16_t width, int16_t height) {
  window_rec* w = tab_window();
  const uint8_t old = set_background(uint8_t(page_colour()));
  // The corners are inclusive, hence the -1: x 8 with width 300 clears client columns 8 to 307.
  clear_area(int16_t(w->client_x0 + x), int16_t(w->client_y0 + y), int16_t(w->client_x0 + x + width - 1),
             int16_t(w->client_y0 + y + height - 1));
  set_background(old);
}

// Counts from the window's outer corner (x0, y0), whereas put_text and clear_client count from the
// client corner, so the y values of the two kinds cannot be compared directly.
void line_in_window(int16_t x0, int16_t y, int16_t x1, uint8_t colour) {
  window_rec* w = tab_window();
  const uint8_t old = set_foreground(colour);
  draw_line(int16_t(w->x0 + x0), int16_t(w->y0 + y), int16_t(w->x0 + x1), int16_t(w->y0 + y));
  set_foreground(old);
}

// Reads the little-endian size at bytes 2 to 5, where a BMP header has its file size. Going byte
// by byte needs no alignment: 36 01 00 00 (hex) gives 0x136, which is 310.
uint32_t picture_size(const uint8_t* picture) {
  return uint32_t(picture[2]) | uint32_t(picture[3]) << 8 | uint32_t(picture[4]) << 16 | uint32_t(picture[5]) << 24;
}

void draw_picture_in(window_rec* w, int n, int16_t x, int16_t y) {
  const uint8_t* picture = bitmap_pictures[n];
  if (picture) draw_window_image(w, picture, picture_size(picture), x, y, 255);
}

// Looks for the mark from column 50 on, so an "(H)" early in a name does not count. The length
// test comes first because text + 50 would otherwise point past the end of a short row.
bool has_hidden_text(const char* text) {
  return std::strlen(text) > 50 && std::strstr(text + 50, "(H)") != nullptr;
}

}  // namespace

// Both file forms start the details at column 39: one blank plus a name padded to 38, or one
// blank, 36 characters of the name and two dots. A 38-character name still fits whole; one of 39
// is shortened.
void format_listing_row(char* out, size_t size, int16_t device, const device_list_rec* list, int16_t row) {
  const device_list_entry_rec& e = list->rows[row];
  char text[256];
  // The up-directory row shows the device title instead of "..". Its five leading blanks leave
  // room for the folder picture that draw_device_listing puts over them.
  if (row == 0 && std::strcmp(e.name, "..") == 0) {
    std::snprintf(text, sizeof text, "     (%s)  ", get_device_title(device));
  } else if (device == DEVICE_MEMORY || list->open_error) {
    std::snprintf(text, sizeof text, " %-50s ", e.name);
  } else if (std::strlen(e.name) < 39) {
    std::snprintf(text, sizeof text, " %-38s%s ", e.name, e.details);
  } else {
    std::snprintf(text, sizeof text, " %.36s..%s ", e.name, e.details);
  }
  // Rows are cut to the 70 cells they are drawn with. The buffer is larger than that, so the write
  // is also harmless for a shorter text, where it lands behind the terminator.
  text[70] = 0;
  if (has_hidden_text(text)) {
    const size_t n = std::strlen(text);
    // A match means at least 53 characters, so the end moves to column 49 or later. The word
    // written next fills columns 30 to 37 and therefore stays inside the shortened text.
    text[n - 4] = 0;
    std::memcpy(text + 30, "(HIDDEN)", 8);
  }
  copy_device_text(out, size, text);
}

void draw_device_listing(int16_t device, int16_t usb, device_list_rec* list, int16_t) {
  window_rec* w = tab_window();
  // For memory the count leaves out two rows, the first one and the " ALL " row after the
  // programs. The other devices' count already includes the up-directory row.
  const int16_t n = int16_t(list->entry_count + (device == DEVICE_MEMORY ? 2 : 0));
  // 1. The cursor stays on a row that holds an entry.
  if (list->cursor_row >= n - list->page_start) list->cursor_row = int16_t(n % device_page_rows - 1);
  // An empty list makes the line above give -1, which would index before the first row. For 30
  // entries with the second page shown, a cursor past the end goes to 30 % 23 - 1 = 6, the last
  // entry.
  if (list->cursor_row < 0) list->cursor_row = 0;
  // 2. Board version 11 reminds the operator to unmount.
  if (file_board_version_major == 11)
    put_text(10, 391, usb ? "PRESS ORIGIN BEFORE REMOVING USB" : "", 0, page_colour(), 37);
  // 3. A USB device that is not there, or an empty floppy, shows no rows.
  const bool usb_absent = device == DEVICE_USB && !list->open_error &&
                          ((file_board_version_major == 11 && usb == 0) || (file_board_type == 4 && usb == 118) ||
                           (file_board_version_major == 12 && list->entry_count == 0));
  const bool floppy_empty = device == DEVICE_FLOPPY && !list->open_error && list->entry_count == 0;
  // Absolute row in the listing, not on the page; it stays -1 when the active file's name is not
  // among the rows drawn.
  int32_t active_row = -1;
  if (!usb_absent && !floppy_empty) {
    // 4. Directory line and frame.
    int16_t first = 0;
    if (!list->open_error) {
      draw_current_directory(list, 24, 6);
      line_in_window(2, 45, 628, 0);
      line_in_window(2, 46, 628, 0);
      line_in_window(2, 47, 618, uint8_t(page_colour()));
      line_in_window(2, 48, 618, uint8_t(page_colour()));
    } else {
      // After an open error the directory line, the frame lines and the first two rows are left
      // alone; drawing starts with row 2 at client y 26 + 2 * 14 = 54.
      first = 2;
    }
    // 5. The rows.
    for (int16_t r = first; r < device_page_rows; ++r) {
      // Row 22, the last of the 23, starts at 26 + 22 * 14 = 334 and ends at 347, above the
      // summary at 361. A larger row height or count has to keep that distance.
      const int16_t y = int16_t(row_top + r * row_height);
      const bool cursor = r == list->cursor_row;
      // Rows without an entry are cleared too; otherwise text or the cursor bar from the previous
      // page would remain there.
      clear_client(row_x, y, row_width, row_height);
      if (cursor) {
        const uint8_t old = set_foreground(uint8_t(cursor_background));
        fill_rect_foreground(int16_t(w->client_x0 + row_x), int16_t(w->client_y0 + y),
                             int16_t(w->client_x0 + row_x + row_width - 1), int16_t(w->client_y0 + y + row_height - 1));
        set_foreground(old);
      }
      const device_list_entry_rec& e = list->rows[r];
      if (e.name[0]) {
        char text[128];
        format_listing_row(text, sizeof text, device, list, r);
        put_text(row_x, y, text, row_colour, cursor ? cursor_background : page_colour(), 70);
        // The picture comes after the text, because the text is opaque and its blanks would paint
        // over it.
        if (r == 0 && std::strcmp(e.name, "..") == 0) draw_picture_in(w, PICTURE_PARENT_FOLDER, int16_t(row_x + 8), y);
        // This compares the name alone. A file of the same name in another directory or on another
        // device also matches, so the marks step below checks both before it uses the row.
        if (std::strcmp(e.name, get_active_file_name()) == 0) active_row = list->page_start + r;
      }
      // The cursor box is drawn last in the row, since the bar and the opaque text would cover its
      // lines.
      if (cursor) {
        const int16_t old = w->colour;
        w->colour = 0;
        draw_window_box(w, int16_t(row_x + 1), y, int16_t(row_x + row_width - 1), int16_t(y + row_height - 1), 0);
        w->colour = old;
      }
    }
    // 6. Marks.
    if (!list->open_error) {
      // Stays -1 unless the active program belongs to the listing shown. Memory asks for the
      // program's row directly; other devices need FNC active and the same device and directory.
      int32_t mark_row = -1;
      if (device == DEVICE_MEMORY) {
        if (get_active_device() == DEVICE_MEMORY) mark_row = get_active_program_row();
      } else if (fnc_active == 1 && get_active_device() == device &&
                 std::strncmp(get_active_directory(), list->directory, sizeof list->directory) == 0) {
        mark_row = active_row;
      }
      draw_selection_marks(device, list->directory, list->page_start, int16_t(mark_row));
    }
  }
  // 7.-9. Scroll bar, summary, legend.
  draw_tab_list_scroll_bar(get_device_tab_list(), 0, 25, 333, n, device_page_rows, list->page_start);
  draw_device_summary(device, list->entry_count);
  draw_active_program_box();
}

// The count is one higher than the number of programs, so 1 means none and 2 means one. Hidden
// programs are taken off in the general case: count 12 with hidden indexes 3 to 5 gives 12 - 3 - 1
// = 8. A zero index at either end means no hidden range.
void format_memory_summary(char* out, size_t size, int16_t count) {
  if (count == 1) {
    copy_device_text(out, size, get_label_text(label_no_program));
  } else if (count == 2) {
    copy_device_text(out, size, get_label_text(label_one_program));
  } else {
    const int16_t hidden =
        hidden_first_index && hidden_last_index ? int16_t(hidden_last_index - hidden_first_index + 1) : int16_t(0);
    std::snprintf(out, size, "%3d %s", count - hidden - 1, get_label_text(label_programs));
  }
  // The 64-bit type keeps the multiplication by 100 from overflowing, which 32 bits would do above
  // some 21 million bytes. Of 1000000 bytes with 250000 used, it shows 75% and 750.0 KB; a size of
  // 0 gives 0% instead of a division by zero.
  const int64_t free_bytes = int64_t(program_memory_size) - memory_used_end;
  const int64_t percent = program_memory_size > 0 ? free_bytes * 100 / program_memory_size : 0;
  const size_t used = std::strlen(out);
  std::snprintf(out + used, size - used, "  %2d%% %s (%.1f KB)", int(percent), get_label_text(label_free),
                double(free_bytes) / 1000.0);
}

// draw_device_listing passes the device number as is_device, so memory has to be device 0 for the
// program summary to be chosen.
void draw_device_summary(int16_t is_device, int16_t count) {
  line_in_window(0, 379, 628, 0);
  line_in_window(0, 380, 628, 0);
  char text[96];
  if (is_device) {
    // The count includes the up-directory row, so 5 entries show as 4 files. An empty listing is
    // handled apart, as it would otherwise show -1.
    if (count < 1) std::snprintf(text, sizeof text, " 0 %s", "FILES");
    else std::snprintf(text, sizeof text, " %d %s", count - 1, "FILES");
  } else {
    int16_t rows = program_list_rows;
    if (rows == 0) rows = program_count;
    format_memory_summary(text, sizeof text, rows);
  }
  copy_device_text(device_summary_text, sizeof device_summary_text, text);
  clear_client(8, 361, 300, 14);
  put_text(8, 361, text, 0, page_colour(), 37);
  // The selection line.
  char selection[96];
  clear_client(312, 361, 280, 14);
  if (get_selection_count() == 0) {
    copy_device_text(selection, sizeof selection, "EMPTY FILE SELECTION");
  } else {
    const char* label = get_selection_label();
    const char* directory = get_selection_directory();
    const int32_t label_width = get_text_cells(label);
    const int32_t length = int32_t(std::strlen(directory));
    if (length + label_width > 35) {
      // Characters are dropped from the front, so the deepest levels stay visible. A 6-cell label
      // and a 40-character directory drop 14 and keep 26: 32 cells, plus three for the dots. A
      // label too long by itself would push the drop past the directory's end, so it is limited to
      // the length.
      const int32_t drop = length + label_width - 32;
      std::snprintf(selection, sizeof selection, "  : %s...\\%s", label, directory + (drop < length ? drop : length));
    } else {
      std::snprintf(selection, sizeof selection, "  : %s\\%s", label, directory);
    }
    draw_picture_in(tab_window(), PICTURE_CHECK_MARK, 312, 361);
  }
  copy_device_text(device_selection_text, sizeof device_selection_text, selection);
  put_text(312, 361, selection, 0, page_colour(), 35);
  // The text starts at the same pixel and its leading blanks are opaque, so the mark must be drawn
  // after it to be seen.
  if (get_selection_count()) draw_picture_in(tab_window(), PICTURE_CHECK_MARK, 312, 361);
}

void draw_active_program_box() {
  // Created on the first draw and kept after that; the background is set again on each call, so a
  // changed page colour is followed.
  if (!legend_window.created) {
    create_window(&legend_window, "", 0, 0, 10, 432, 250, 32);
    set_window_opaque_text(&legend_window, 1);
    legend_window.shown = -1;  // text goes in without a frame
  }
  char text[64];
  set_window_colour(&legend_window, 0);
  legend_window.background = page_colour();
  draw_window_text(&legend_window, 16, 2, " : FILES IN SELECTION", 30);
  draw_picture_in(&legend_window, PICTURE_CHECK_MARK, 2, 2);
  // An index outside the program table shows as O00000 instead of reading beyond the numbers.
  const int32_t number = current_program >= 0 && current_program < program_count ? program_numbers[current_program] : 0;
  std::snprintf(text, sizeof text, " : ACTIVE PROGRAM (O%05d)", int(number));
  draw_window_text(&legend_window, 16, 16, text, 30);
  draw_picture_in(&legend_window, PICTURE_ACTIVE_PROGRAM, 2, 16);
}

void format_current_directory(char* out, size_t size, const char* title, const char* directory) {
  char prefix[96];
  std::snprintf(prefix, sizeof prefix, "%s: %s", "CURRENT DIRECTORY", title);
  const int32_t prefix_width = get_text_cells(prefix);
  const char* rest = directory;
  if (int32_t(std::strlen(rest)) + 1 <= 57 - prefix_width) {
    std::snprintf(out, size, "%s\\%s", prefix, rest);
    return;
  }
  while (*rest && int32_t(std::strlen(rest)) > 55 - prefix_width) {
    const char* next = std::strchr(rest, '\\');
    if (!next) break;
    rest = next + 1;
  }
  std::snprintf(out, size, "%s..\\%s", prefix, rest);
}

void draw_current_directory(device_list_rec* list, int16_t x, int16_t y) {
  char text[400];
  format_current_directory(text, sizeof text, list->label ? list->label : "", list->directory);
  clear_client(x, y, 480, 14);
  put_text(x, y, text, 0, page_colour(), 60);
}

void draw_usb_status_lines(int16_t column, const char* line1, const char* line2) {
  if (column < 0 || column > 1) return;
  // The lines are stored before the check for a built page, so a status that arrives early is kept
  // although nothing is drawn.
  copy_device_text(usb_status_text[column][0], sizeof usb_status_text[column][0], line1);
  copy_device_text(usb_status_text[column][1], sizeof usb_status_text[column][1], line2);
  if (!get_device_tab_list()->built) return;
  // The two columns are 140 pixels wide and meet without overlapping, at 4 to 143 and 144 to 283,
  // so clearing one leaves the other intact.
  const int16_t x = column == 0 ? 4 : 144;
  clear_client(x, 385, 140, 28);
  put_text(x, 385, line1, 0, 255, 17);
  put_text(x, 399, line2, 0, 255, 17);
}

void draw_device_capacity(int16_t, const uint8_t* capacity) {
  // Reads the i-th little-endian 32-bit number; the caller's buffer must hold four of them, 16
  // bytes: two for the floppy, then two for USB.
  auto u32 = [&](int i) {
    const uint8_t* p = capacity + 4 * i;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  };
  clear_client(8, 383, 250, 30);
  int16_t y = 383;
  char text[80];
  // A first number of 0 leaves the device out, and the USB line then moves up into the floppy's
  // place. The floppy numbers are halved for display, so 2880 prints as 1440.0Kb.
  if (u32(0)) {
    std::snprintf(text, sizeof text, "FLOPPY (%.1fKb / %.1fKb)", u32(0) / 2.0, u32(1) / 2.0);
    put_text(8, y, text, 0, page_colour(), 31);
    y = int16_t(y + 15);
  }
  if (u32(2)) {
    // Here 4000000 prints as 2000.0Mb.
    std::snprintf(text, sizeof text, "USB  (%.1fMb / %.1fMb)", u32(2) / 2000.0, u32(3) / 2000.0);
    put_text(8, y, text, 0, page_colour(), 31);
  }
}

void draw_device_open_error(const char* name, int16_t kind) {
  if (kind == 1) {
    put_text(114, 150, "COULD NOT OPEN DEVICE", 0, page_colour(), 50);
    put_text(114, 175, "Make sure the device is correctly installed.", 0, page_colour(), 50);
  } else if (kind == 2) {
    put_text(114, 150, "COULD NOT CONNECT TO NETWORK", 0, page_colour(), 50);
    put_text(114, 175, "Check your connection and your network settings", 0, page_colour(), 50);
  } else if (name) {
    font_query_rec query{};
    query.height = 20;
    query.width = 12;
    query.style = 1;
    font_select_rec* previous = select_font(find_font_for_charset(&query));
    put_text(214, 177, name, 0, page_colour(), 16);
    // The larger font is for the name alone; without this, text drawn later would come out in it
    // as well.
    restore_font(previous);
  }
}

void draw_waiting_for_server(int16_t clear) {
  if (!waiting_window.created) {
    create_window(&waiting_window, "", 0, 0, 120, 0, 400, 18);
    set_window_opaque_text(&waiting_window, 1);
    waiting_window.shown = -1;  // text goes in without a frame
  }
  char text[64];
  waiting_window.background = page_colour();
  auto clear_line = [] {
    const window_rec& w = waiting_window;
    const uint8_t old = set_background(uint8_t(page_colour()));
    clear_area(w.client_x0, w.client_y0, w.client_x1, w.client_y1);
    set_background(old);
  };
  if (clear) {
    clear_line();
    return;
  }
  const int32_t now = tick_count.load(std::memory_order_relaxed);
  // At most one redraw in 50 ticks, however often the caller asks.
  if (now - waiting_drawn_at < 50 && waiting_drawn_at != 0) return;
  waiting_drawn_at = now;
  // The precision takes that many of the six dots: 3 prints "...". The count runs from 0 to 6 and
  // starts over.
  std::snprintf(text, sizeof text, "WAITING FOR DEVICE SERVER TO START%.*s", int(waiting_dots), "......");
  waiting_dots = int16_t(waiting_dots >= 6 ? 0 : waiting_dots + 1);
  // When the count goes from 6 back to 0 the text gets shorter, so the old dots have to be cleared
  // first.
  clear_line();
  draw_window_text(&waiting_window, 0, 0, text, 50);
}

void show_device_message(const char* text) { show_message(text, 0); }

// A hint has two phases: new text is drawn at once in colour 87, and a later call with null text
// redraws it in its settled colour. The caller must therefore go on calling with null.
void show_device_hint(const char* text, int16_t flag) {
  if (!hint_window.created) {
    create_window(&hint_window, "", 0, 0, hint_x, hint_y, hint_width, hint_height);
    set_window_opaque_text(&hint_window, 1);
    hint_window.shown = -1;  // text goes in without a frame
  }
  const int32_t now = tick_count.load(std::memory_order_relaxed);
  auto draw = [&](int16_t colour) {
    set_window_colour(&hint_window, colour);
    hint_window.background = page_colour();
    const window_rec& h = hint_window;
    const uint8_t old = set_background(uint8_t(page_colour()));
    clear_area(h.client_x0, h.client_y0, h.client_x1, h.client_y1);
    set_background(old);
    draw_window_wrapped_text(&hint_window, hint_margin, hint_margin, hint_width - 2 * hint_margin,
                             hint_height - hint_margin, device_hint_text, 0);
  };
  // Repeating the text already shown neither redraws it nor restarts its time, and its flag stays
  // as it was. An empty string counts as new text after a hint and so empties the box.
  if (text && std::strcmp(text, device_hint_text) != 0) {
    copy_device_text(device_hint_text, sizeof device_hint_text, text);
    hint_flag = flag;
    hint_shown_at = now;
    hint_settled = 0;
    draw(87);
    return;
  }
  // For a hint shown at tick 100, calls up to tick 129 do nothing; the one at 130 or later redraws
  // it, once.
  if (!text && !hint_settled && now - hint_shown_at >= hint_ticks) {
    hint_settled = 1;
    draw(hint_flag ? 7 : 136);
  }
}

void refresh_device_hint() {
  // The tab strip's underline band runs under the top of the box: the text
  // is drawn again in its settled colour on the next call without text.
  hint_settled = 0;
  // Setting the time back by the full delay makes the next null call pass its test at once: at
  // tick 1000 it stores 970.
  hint_shown_at = tick_count.load(std::memory_order_relaxed) - hint_ticks;
}

void clear_device_status_area() {
  window_rec* w = tab_window();
  const uint8_t old = set_background(uint8_t(page_colour()));
  // These are window pixels with inclusive corners, an area of 17 by 15, so clear_client with its
  // client offset would hit another place.
  clear_area(int16_t(w->x0 + 24), int16_t(w->y0 + 42), int16_t(w->x0 + 40), int16_t(w->y0 + 56));
  set_background(old);
}

void finish_device_page_draw() {
  window_rec* w = tab_window();
  // put_text restores the settings it finds, so the values set here remain the window's own
  // between texts.
  set_window_background(w, page_colour());
  w->frame_colour = 0;
  set_window_opaque_text(w, 1);
}

// Zeroing the windows clears their created marks, so each is created again at its next draw. With
// the hint text emptied, the same hint counts as new again, and the waiting line appears without
// delay.
void reset_device_display_words() {
  legend_window = window_rec{};
  waiting_window = window_rec{};
  hint_window = window_rec{};
  hint_shown_at = 0;
  hint_flag = 0;
  hint_settled = 0;
  waiting_drawn_at = 0;
  waiting_dots = 0;
  std::memset(device_hint_text, 0, sizeof device_hint_text);
  std::memset(device_summary_text, 0, sizeof device_summary_text);
  std::memset(device_selection_text, 0, sizeof device_selection_text);
}
