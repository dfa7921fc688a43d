// The device manager's selection buffer and active program marker: the files
// (or programs) the operator marked with WRITE in one device and one
// directory, walked by the copy and delete operations; the copy UNDO brings
// back; the marks drawn beside the listing rows; and which program or device
// file is active, so its row carries an arrow. A selected name must fit its
// slot whole and pass the file-server client's name check: a cut name or one
// that leaves its directory could name another file. CNC thread; owns no
// battery-backed data.
#include <cstdio>
#include <cstring>

#include "emulator/resources.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "program/program_memory.h"
#include "screen/draw_primitives.h"
#include "screen/frame_buffer_driver.h"
#include "screen/graphics_driver.h"
#include "screen/status_bar.h"
#include "screen/tab_lists.h"
#include "transfer/device_manager.h"
#include "transfer/file_board.h"
#include "transfer/file_mailbox.h"
#include "transfer/file_requests.h"

// count equals the number of slots whose key is not -1. Holes between used slots are allowed, so
// walk the slots by key and not up to count. The device and directory fields apply to all slots at
// once; a key means nothing without them.
selection_buffer_rec selection_buffer;
selection_buffer_rec saved_selection_buffer;
// For memory, program holds a directory index; for another device it is already the listing row.
// get_active_program_row relies on this difference.
active_program_rec active_program;

namespace {

// Offsets are in pixels from the window's top left corner. The check mark and the active mark have
// columns of their own, so one row can show both.
constexpr int16_t mark_row_top = 49;  // y of row 0's marks in the tab strip's window
constexpr int16_t mark_check_x = 16;
constexpr int16_t mark_active_x = 5;

// The key -1 is what marks a slot as free, because 0 is a valid key. The caller must adjust count.
void free_slot(selection_slot_rec& slot) {
  slot.key = -1;
  slot.name[0] = 0;
  slot.size = 0;
}

bool hidden_number(int32_t number) { return number >= 9000 && number <= 9999; }

// A row key of memory is a directory index (hidden-range rule); of a device the listing index.
int16_t key_of(int16_t device, int16_t listing_index) {
  return device == DEVICE_MEMORY ? memory_row_to_index(listing_index) : listing_index;
}

// A null directory compares equal to an empty one. The comparison is case sensitive and ignores
// count, so an emptied selection can still match its old place.
bool same_place(int16_t device, const char* directory) {
  return selection_buffer.device == device &&
         std::strncmp(selection_buffer.directory, directory ? directory : "", sizeof selection_buffer.directory) == 0;
}

// Reads the file size field of a BMP header, four bytes from offset 2, lowest byte first: 36 04 00
// 00 (hex) gives 0x436, or 1078 bytes.
uint32_t picture_size(const uint8_t* picture) {
  return uint32_t(picture[2]) | uint32_t(picture[3]) << 8 | uint32_t(picture[4]) << 16 | uint32_t(picture[5]) << 24;
}

// Draws picture n with its top left corner at (x, y) of the tab strip's window.
void draw_mark_picture(int n, int16_t x, int16_t y) {
  const uint8_t* picture = bitmap_pictures[n];
  if (!picture) return;
  const window_rec& w = get_device_tab_list()->window;
  draw_bmp_image(int16_t(w.x0 + x), int16_t(w.y0 + y), picture, picture_size(picture), 255);
}

// The bottom edge is 13 pixels below y, inside the 14 pixel row pitch, so the marks of the next
// row stay.
void clear_mark_area(int16_t x0, int16_t x1, int16_t y) {
  const window_rec& w = get_device_tab_list()->window;
  clear_area(int16_t(w.x0 + x0), int16_t(w.y0 + y), int16_t(w.x0 + x1), int16_t(w.y0 + y + 13));
}

}  // namespace

// Selects the row, or deselects it when its key is already held; both return 0, and -1 means
// refused with the slots unchanged. Matching goes by key, not by name. With draw 0 the screen is
// left alone and the caller has to redraw the marks.
int16_t toggle_file_selection(int16_t device, const char* directory, int16_t page_start, int16_t row,
                              const char* name, int32_t size, int16_t draw) {
  // Mended: a name longer than a slot holds, or one that may not join a path,
  // is refused rather than cut to a name that could select another file.
  const size_t length = name ? std::strlen(name) : 0;
  // A length equal to selection_name_size is refused too, because the terminating zero needs a
  // byte. The path check applies to devices only; program names in memory skip it.
  if (length == 0 || length >= size_t(selection_name_size) ||
      (device != DEVICE_MEMORY && check_outside_name(name, int16_t(length)) < 0)) {
    show_message("FILE NAME INVALID", 0);
    return -1;
  }
  const int16_t key = key_of(device, int16_t(page_start + row));
  selection_buffer_rec& b = selection_buffer;
  // Adding to the buffer is possible only in the same device and directory. Otherwise, or when
  // nothing is selected, control falls through to the start of a new selection below.
  if (same_place(device, directory) && b.count > 0) {
    if (b.count >= selection_slot_count) {
      show_message("SEL BUF FULL", 0);
      return -1;
    }
    for (selection_slot_rec& slot : b.slots) {
      if (slot.key != key) continue;
      free_slot(slot);
      if (draw) draw_row_mark(0, row, 0, device);
      --b.count;
      return 0;
    }
    // The first free slot is taken, so slot order is not the order of marking: with slots 0 to 2
    // used and 1 freed, the next file goes into slot 1 and is walked before the one in slot 2.
    for (selection_slot_rec& slot : b.slots) {
      if (slot.key != -1) continue;
      slot.key = key;
      copy_device_text(slot.name, sizeof slot.name, name);
      slot.size = size;
      if (draw) draw_row_mark(1, row, 0, device);
      ++b.count;
      return 0;
    }
    return -1;
  }
  // Must come before the new device and directory are stored: it copies the old selection to the
  // saved buffer for UNDO and frees the slots, which makes slot 0 available.
  clear_file_selection();
  b.device = device;
  copy_device_text(b.directory, sizeof b.directory, directory);
  b.slots[0].key = key;
  copy_device_text(b.slots[0].name, sizeof b.slots[0].name, name);
  b.slots[0].size = size;
  b.count = 1;
  b.used = -1;
  if (draw) draw_row_mark(1, row, 0, device);
  return 0;
}

// The copy for restore_file_selection is taken before the slots are freed. Marks are erased only
// once the tab strip is built, since their position comes from its window; this erases the active
// marks as well, until draw_selection_marks runs again.
void clear_file_selection() {
  selection_buffer_rec& b = selection_buffer;
  if (b.used) saved_selection_buffer = b;
  for (selection_slot_rec& slot : b.slots) free_slot(slot);
  if (get_device_tab_list()->built)
    for (int16_t r = 0; r < device_page_rows; ++r) draw_row_mark(0, r, 2, current_device);
  // With device -1 same_place matches no real device, so the next toggle starts a new selection.
  b.device = -1;
  b.count = 0;
}

// Keeps the current iterator, so only the selection itself comes back and not the saved walk
// position. It draws nothing; the caller has to refresh the marks.
void restore_file_selection() {
  if (!selection_buffer.used) return;
  const int16_t iterator = selection_buffer.iterator;
  selection_buffer = saved_selection_buffer;
  selection_buffer.iterator = iterator;
  selection_buffer.used = -1;
}

// Mode 1 starts a walk, any other mode continues it; the result is the slot's key, or -1 at the
// end. With slots 0 and 2 used, the calls give slot 0, slot 2, then -1. A non-null name must have
// room for selection_name_size bytes. Since the iterator is a slot number, freeing the slot just
// returned does not disturb the walk.
int16_t next_selected_file(int16_t mode, char* name, int32_t* size) {
  selection_buffer_rec& b = selection_buffer;
  if (mode == 1) {
    if (b.count == 0) return -1;
    b.iterator = 0;
  } else {
    ++b.iterator;
  }
  while (b.iterator < selection_slot_count && b.slots[b.iterator].key == -1) ++b.iterator;
  if (b.iterator >= selection_slot_count) return -1;
  const selection_slot_rec& slot = b.slots[b.iterator];
  if (name) copy_device_text(name, selection_name_size, slot.name);
  if (size) *size = slot.size;
  return slot.key;
}

void select_all_files(int16_t device, const char* directory) {
  if (device == DEVICE_MEMORY) {
    const bool lock = get_setting(SETTING_9XXX_PROGS_EDIT_LOCK) != 0;
    int16_t listed = 0;
    for (int16_t i = 1; i < program_count; ++i) {
      const int32_t number = program_numbers[i];
      if (lock && hidden_number(number)) continue;
      // Counts only programs that are shown, so it is a listing row and not a directory index.
      // Program index 0 is left out, which makes the first candidate row 1.
      ++listed;
      char name[16];
      std::snprintf(name, sizeof name, "%d", int(number));
      // Page start and row add up to listed again: with 20 rows a page, 45 splits into 40 and 5.
      // Drawing is off because most rows may lie on other pages.
      toggle_file_selection(device, directory, int16_t(listed - listed % device_page_rows),
                            int16_t(listed % device_page_rows), name, 0, 0);
    }
    return;
  }
  char root[32];
  char pattern[800];
  if (device_root_path(device, root, sizeof root, 0) < 0) return;
  std::snprintf(pattern, sizeof pattern, "%s%s*.*", root, directory ? directory : "");
  if (find_first_with_retry(pattern, device) != 0) return;
  int16_t index = 0;
  int32_t answer = 0;
  while (answer == 0) {
    char name[sizeof(directory_entry_rec::name)] = "";
    int32_t size = 0;
    bool directory_entry = false;
    // From major version 10 the board delivers an entry with separate fields; older ones deliver a
    // text line, from which no size is taken, so size stays 0.
    if (file_board_version_major >= 10) {
      directory_entry_rec entry{};
      if (read_directory_entry(&entry) != 1) break;
      copy_device_text(name, sizeof name, entry.name);
      // A size field beginning with '<' marks a directory; atoi then yields 0.
      directory_entry = entry.size[0] == '<';
      size = std::atoi(entry.size);
    } else {
      char text[160];
      if (read_directory_entry_text(text, sizeof text) <= 0) break;
      std::snprintf(name, sizeof name, "%.12s", text);
      // Strips the padding from the end only, so blanks inside the name field reach
      // join_name_extension.
      for (int i = int(std::strlen(name)) - 1; i >= 0 && name[i] == ' '; --i) name[i] = 0;
      directory_entry = std::strstr(text, "<DIR>") != nullptr;
      join_name_extension(name);
    }
    answer = find_next_file("");
    // Mended: each file is named by the name field of its entry, so a name
    // with a blank selects itself and not the file named by its first word.
    if (!directory_entry && name[0] != '.' && name[0] != 0)
      toggle_file_selection(device, directory, int16_t(index - index % device_page_rows),
                            int16_t(index % device_page_rows), name, size, 0);
    // Advances for directories and skipped names too, so a key is the position among all entries
    // read.
    ++index;
  }
}

// Cuts at the first blank or after 80 characters, so out needs 81 bytes. Returns -1 for a
// directory: "SUB <DIR>" gives "SUB" and -1.
int16_t split_listing_name(const char* text, char* out) {
  int16_t n = 0;
  while (text[n] && text[n] != ' ' && n < 80) {
    out[n] = text[n];
    ++n;
  }
  out[n] = 0;
  return std::strstr(text + n, "<DIR>") ? -1 : 0;
}

// Changes device and label only; the slots, count and directory stay as they are.
void set_selection_source(int16_t device, const char* label) {
  selection_buffer.device = device;
  copy_device_text(selection_buffer.label, sizeof selection_buffer.label, label);
}

int16_t get_selection_count() { return selection_buffer.count; }
int16_t get_selection_device() { return selection_buffer.device; }
const char* get_selection_label() { return selection_buffer.label; }
const char* get_selection_directory() { return selection_buffer.directory; }

// Erases every row first, then draws the marks that fall on this page. Despite its name active_row
// is a listing index, not a row of the page: with page_start 20, an active_row of 23 is drawn in
// row 3.
void draw_selection_marks(int16_t device, const char* directory, int16_t page_start, int16_t active_row) {
  for (int16_t r = 0; r < device_page_rows; ++r) draw_row_mark(0, r, 2, device);
  bool active_drawn = false;
  if (same_place(device, directory)) {
    for (const selection_slot_rec& slot : selection_buffer.slots) {
      if (slot.key == -1) continue;
      const int16_t index = device == DEVICE_MEMORY ? memory_index_to_row(slot.key) : slot.key;
      const int16_t row = int16_t(index - page_start);
      // A negative index means the program has no row in the listing; it stays selected but gets
      // no mark.
      if (index < 0 || row < 0 || row >= device_page_rows) continue;
      if (index == active_row) {
        draw_row_mark(1, row, 2, device);
        active_drawn = true;
      } else {
        draw_row_mark(1, row, 0, device);
      }
    }
  }
  const int16_t row = int16_t(active_row - page_start);
  if (active_row >= 0 && !active_drawn && row >= 0 && row < device_page_rows) draw_row_mark(1, row, 1, device);
}

// Kind 0 is the check mark, 1 the active mark, 2 both. Row 3 is drawn at y = 14 * 3 + 49 = 91.
// Erasing kind 1 or 2 clears both columns, because the active program's mark sits in the check
// column when it stands alone.
void draw_row_mark(int16_t on, int16_t row, int16_t kind, int16_t device) {
  const int16_t y = int16_t(14 * row + mark_row_top);
  if (kind == 0 || kind == 2) {
    if (on) draw_mark_picture(PICTURE_CHECK_MARK, mark_check_x, y);
    else clear_mark_area(mark_check_x, int16_t(mark_check_x + 10), y);
  }
  if (kind == 1 || kind == 2) {
    if (!on) {
      clear_mark_area(mark_active_x, int16_t(mark_check_x + 10), y);
    } else if (device != DEVICE_MEMORY) {
      draw_mark_picture(PICTURE_ACTIVE_FILE, mark_active_x, y);
    } else {
      draw_mark_picture(PICTURE_ACTIVE_PROGRAM, kind == 2 ? mark_active_x : mark_check_x, y);
    }
  }
}

void set_active_program(int16_t device, int32_t program, const char* directory, const char* name) {
  active_program.device = device;
  active_program.program = program;
  copy_device_text(active_program.directory, sizeof active_program.directory, directory);
  copy_device_text(active_program.file_name, sizeof active_program.file_name, name);
}

int16_t get_active_device() { return active_program.device; }
const char* get_active_directory() { return active_program.directory; }
const char* get_active_file_name() { return active_program.file_name; }

// Converts at each call instead of storing the row, as the row of a program in memory depends on
// which programs are listed.
int32_t get_active_program_row() {
  if (active_program.device != DEVICE_MEMORY) return active_program.program;
  return memory_index_to_row(int16_t(active_program.program));
}

// --- routines nothing calls ---

uint8_t is_key_selected(int16_t key) {
  for (const selection_slot_rec& slot : selection_buffer.slots)
    if (slot.key != -1 && slot.key == key) return 0xFF;
  return 0;
}

// With cells set, x and y count 8 by 14 character cells: cell (3, 2) starts at pixel (24, 28).
// Erase clears the whole cell whatever keep_background says.
void paint_glyph_8(const uint8_t* rows, int16_t x, int16_t y, int16_t cells, int16_t erase, int16_t keep_background) {
  if (cells) {
    x = int16_t(x * 8);
    y = int16_t(y * 14);
  }
  for (int16_t r = 0; r < 14; ++r)
    for (int16_t c = 0; c < 8; ++c) {
      const bool set = !erase && (rows[r] & (0x80 >> c));
      if (set) set_pixel(int16_t(x + c), int16_t(y + r));
      else if (erase || !keep_background) erase_pixel(int16_t(x + c), int16_t(y + r));
    }
}

void paint_glyph_16(const uint16_t* rows, int16_t x, int16_t y, int16_t cells, int16_t erase, int16_t keep_background,
                    int16_t invert) {
  if (cells) {
    x = int16_t(x * 8);
    y = int16_t(y * 14);
  }
  for (int16_t r = 0; r < 14; ++r) {
    // The cast drops the upper bits that ~ sets when it widens the value to int.
    const uint16_t bits = invert ? uint16_t(~rows[r]) : rows[r];
    for (int16_t c = 0; c < 16; ++c) {
      const bool set = !erase && (bits & (0x8000 >> c));
      if (set) set_pixel(int16_t(x + c), int16_t(y + r));
      else if (erase || !keep_background) erase_pixel(int16_t(x + c), int16_t(y + r));
    }
  }
}

void reset_device_selection_words() {
  std::memset(&selection_buffer, 0, sizeof selection_buffer);
  selection_buffer.device = -1;
  // Zeroed keys would read as 16 bit key 0, a valid row, so each slot has to be marked free after
  // the memset. The saved buffer is copied last to start out equally empty.
  for (selection_slot_rec& slot : selection_buffer.slots) slot.key = -1;
  saved_selection_buffer = selection_buffer;
  std::memset(&active_program, 0, sizeof active_program);
}
