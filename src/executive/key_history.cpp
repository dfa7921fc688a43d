// Key history: the ring of the last 200 key codes in battery-backed memory,
// its listing (newest first, numbered from 1), the snapshot and change marks
// of the debug pages, and the transfer text. Runs on the CNC thread; owns
// bbu::key_history and bbu::key_history_index.
#include "executive/key_history.h"

#include <charconv>
#include <cstring>
#include <string_view>

#include "emulator/host.h"
#include "executive/bbu_layout.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_state.h"
#include "executive/settings_access.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/status_bar.h"
#include "screen/window_widget.h"
#include "transfer/disk_transfer.h"
#include "transfer/transfer_frame.h"

// Keeps pressed key codes in a 200-slot battery-backed ring and turns them into numbered text for
// a screen page and for transfer. Recording writes at the stored index and advances it; listings
// find entry n by counting back from that index, and a code of 0 marks an unwritten slot. The page
// draws from a snapshot passed in by the caller, while the transfer reads the live ring, and both
// format entries through format_key_history_line. Recording, paging and the CLR command raise
// key_history_changed, without which the page skips its entries.
uint8_t key_history_changed;
int16_t key_history_page;

namespace {

// Sound form: a stored index outside the ring (a damaged image) starts the
// listing and the recorder at slot 0 instead of reading past the ring.
int16_t checked_index(int16_t index) { return index >= 0 && index < key_history_size ? index : 0; }

// Appends text to a line being built; false when it does not fit.
struct line_builder {
  char* out;
  size_t size;
  size_t length = 0;
  bool ok = true;

  // The extra 1 reserves room for the terminating zero. After the first piece that does not fit,
  // later pieces are dropped too, so a line can be cut short but never has a hole in the middle.
  void text(std::string_view t) {
    if (!ok || length + t.size() + 1 > size) {
      ok = false;
      return;
    }
    std::memcpy(out + length, t.data(), t.size());
    length += t.size();
    out[length] = 0;
  }
  void number(int64_t n) {
    // The longest int64_t takes 20 characters with its sign. to_chars adds no terminating zero, so
    // the length comes from r.ptr.
    char digits[24];
    auto r = std::to_chars(digits, digits + sizeof digits, n);
    text(std::string_view(digits, size_t(r.ptr - digits)));
  }
};

// The middle range ends at '9', so ':' (58) is not a character here; having no table row either,
// it is listed as "(n: 58)".
bool has_character_form(int16_t code) {
  return (code >= 'A' && code <= 'Z') || (code >= ' ' && code <= '9') || (code >= 'a' && code <= 'z');
}

}  // namespace

int16_t* key_history_ring() { return bbu_array<int16_t>(bbu::key_history); }

int16_t key_history_write_index() { return checked_index(bbu_ref<int16_t>(bbu::key_history_index)); }

int16_t key_history_entry_count(const int16_t* codes, int16_t index) {
  index = checked_index(index);
  // The slot at index is the next to be written. If it holds a code, the ring has wrapped and all
  // 200 slots count; if it is 0, only slots 0 to index - 1 do. This relies on 0 not being recorded
  // as a key.
  return codes[index] != 0 ? int16_t(key_history_size) : index;
}

int16_t key_history_entry(const int16_t* codes, int16_t index, int n) {
  index = checked_index(index);
  if (n < 1 || n > key_history_entry_count(codes, index)) return 0;
  // Adding the size keeps the dividend from going negative: with index 0, entry 1 is (0 - 1 + 200)
  // % 200 = slot 199.
  return codes[(index - n + key_history_size) % key_history_size];
}

int16_t format_key_name(int16_t code, char* buffer, size_t size, int32_t seq) {
  char line[key_name_text_size];
  line_builder b{line, sizeof line};
  b.text("(");
  b.number(seq);
  b.text(": ");
  if (has_character_form(code)) {
    char quoted[3] = {'\'', char(code), '\''};
    b.text(std::string_view(quoted, 3));
  } else if (const char* listing = key_code_listing(code)) {
    b.text(listing);
  } else {
    return 0;
  }
  b.text(")");
  // The text is built in a local line and copied only when complete, so a failure leaves the
  // caller's buffer untouched.
  if (!b.ok || b.length + 1 > size) return 0;
  std::memcpy(buffer, line, b.length + 1);
  return -1;
}

void format_key_history_line(int16_t code, char* buffer, size_t size, int32_t seq) {
  // A code without a listing text would otherwise repeat whatever the line
  // held before; it is listed by its number instead.
  if (format_key_name(code, buffer, size, seq)) return;
  line_builder b{buffer, size};
  b.text("(");
  b.number(seq);
  b.text(": ");
  b.number(code);
  b.text(")");
  if (!b.ok && size > 0) buffer[0] = 0;
}

void record_key_history(int16_t code) {
  int16_t index = checked_index(bbu_ref<int16_t>(bbu::key_history_index));
  key_history_ring()[index] = code;
  // After slot 199 the index returns to 0, so the next key overwrites the oldest one.
  bbu_ref<int16_t>(bbu::key_history_index) = int16_t((index + 1) % key_history_size);
  key_history_changed = 1;
}

void clear_key_history() {
  clear_text_viewport();
  // The codes must be zeroed along with the index, since a leftover code at slot 0 would make the
  // entry count 200.
  std::memset(key_history_ring(), 0, key_history_size * sizeof(int16_t));
  bbu_ref<int16_t>(bbu::key_history_index) = 0;
}

key_history_snapshot_rec* snapshot_key_history(key_history_snapshot_rec* record) {
  std::memcpy(record->codes, key_history_ring(), sizeof record->codes);
  // Copied unchecked; the entry functions bring it into range themselves.
  record->index = bbu_ref<int16_t>(bbu::key_history_index);
  return record;
}

int16_t mark_key_history_changes(key_history_snapshot_rec* newer, const key_history_snapshot_rec* older) {
  if (newer == older) return -1;
  // Compares slot by slot, not by age, so a key that overwrites the same code leaves no mark.
  for (int i = 0; i < key_history_size; ++i) newer->marks[i] = newer->codes[i] != older->codes[i] ? -1 : 0;
  return 0;
}

void enter_key_history_page() {
  key_history_changed = 1;
  key_history_page = 0;
}

int16_t write_key_history_text(int16_t (*write_line)(const char* text)) {
  char line[128];
  line_builder head{line, sizeof line};
  head.text("(Key press history ");
  head.text(get_version_text());
  head.text(" ");
  head.text(build_stamp[0]);
  head.text(" ");
  head.text(build_stamp[1]);
  head.text(")");
  if (write_line(line)) return -1;

  line_builder serial{line, sizeof line};
  serial.text("(S/N ");
  serial.number(get_setting(SETTING_SERIAL_NUMBER));
  serial.text(")");
  if (write_line(line)) return -1;

  const int16_t* codes = key_history_ring();
  int16_t index = key_history_write_index();
  int16_t count = key_history_entry_count(codes, index);
  for (int n = 1; n <= count; ++n) {
    format_key_history_line(key_history_entry(codes, index, n), line, sizeof line, n);
    if (write_line(line)) return -1;
  }
  return 0;
}

int16_t send_key_history(int16_t dest) {
  int16_t (*const functs[2])(const char*) = {write_disk_line, write_line_rs232};
  show_message("SENDING KEY HIST", 0);
  return write_key_history_text(functs[dest == 0 ? 0 : 1]);
}

void draw_key_history_page(window_rec* window, const key_history_snapshot_rec* snapshot, int16_t with_title) {
  set_window_opaque_text(window, 1);
  set_window_colour(window, 0);
  char line[key_name_text_size + 32];
  if (with_title) {
    format_string(line, "KEY HISTORY PAGE %d:  (Command CLR to clear history)", key_history_page + 1);
    draw_window_text(window, 10, 30, line, int16_t(std::strlen(line)));
  }
  if (!key_history_changed) return;
  // 64 entries a page in four columns of 16 rows.
  const int first = key_history_page * 64 + 1;
  // Fills column by column: on the second page i = 17 is entry 65 + 17 = 82, at x = 10 + 162 = 172
  // and y = 45 + 16 = 61.
  for (int i = 0; i < 64; ++i) {
    const int n = first + i;
    const int16_t x = int16_t(10 + (i / 16) * 162);
    const int16_t y = int16_t(45 + (i % 16) * 16);
    line[0] = 0;
    if (n <= key_history_entry_count(snapshot->codes, snapshot->index))
      format_key_history_line(key_history_entry(snapshot->codes, snapshot->index, n), line, sizeof line, n);
    draw_window_field_text(window, x, y, line, 120, 0);
  }
}

int16_t handle_key_history_key(int16_t key) {
  switch (key) {
    case KUP:
    case KDOWN:
    case KPUP:
    case KPDOWN:
      // Two pages only: the 128 newest entries can be shown.
      key_history_page = int16_t(key_history_page ? 0 : 1);
      key_history_changed = 1;
      break;
    case KWRITE:
      if (std::strncmp(input_line, "CLR", 3) == 0) {
        clear_key_history();
        clear_input_line();
        key_history_changed = 1;
      }
      break;
    case KCANCEL: clear_input_line(); break;
    default: break;
  }
  current_key = 0;
  return 0;
}

void write_key_history_to_disk() {
  if (input_line_length > 0) save_table_to_disk(9);
}

void reset_key_history_words() {
  // The history itself is battery-backed.
  key_history_changed = 0;
  key_history_page = 0;
}
