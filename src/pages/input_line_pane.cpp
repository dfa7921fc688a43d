// The INPUT pane and the input-line key filter. The pane keeps two snapshots
// of the line: the one taken on this pass and the one it last drew; only the
// cells that differ between them are drawn or cleared, so a pass without
// typing draws nothing but the cursor when its blink time comes.
#include "pages/input_line_pane.h"

#include <cstring>

#include "config.h"
#include "emulator/tick_count.h"
#include "executive/key_codes.h"
#include "executive/main_loop.h"
#include "executive/mode_words.h"
#include "offsets/offset_entry.h"
#include "program/program_view.h"
#include "program/quick_code.h"
#include "screen/dual_text.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/screen_pass.h"
#include "screen/window_widget.h"

input_line_snapshot_rec input_line_now;
input_line_snapshot_rec input_line_shown;
screen_window_rec* input_line_pane_window;
int32_t input_prompt_width;
int16_t input_line_redraw_request;
int32_t cursor_blink_due;
int16_t cursor_blink_phase;
int32_t invalid_key_until;
int32_t input_typing_until;
int16_t input_line_first_shown;

namespace {

constexpr int16_t LABEL_INPUT = is_mill ? 99 : 93;  // "INPUT:"
constexpr int16_t HELP_TOPIC_TEMPLATE_FIELDS = 6;   // a QUICK CODE block filled in on the edit line
constexpr int16_t input_pane_colour = 243;
constexpr int16_t input_prompt_x = 10;
constexpr int16_t input_text_gap = 14;              // pixels from the prompt's end to the first cell
constexpr int32_t typing_hold_ticks = 100;          // the typing window the status bar's warning waits on

int32_t now() { return tick_count.load(std::memory_order_relaxed); }
// The tick n ticks from now (wrapping as the counter does).
int32_t ticks_from_now(int32_t n) { return int32_t(uint32_t(now()) + uint32_t(n)); }
// Ticks from due to now, by the signed difference, so a deadline holds across the counter's wrap.
int32_t ticks_past(int32_t due) { return int32_t(uint32_t(now()) - uint32_t(due)); }

int16_t cell_x(int32_t i) { return int16_t(input_prompt_width + input_text_gap + 8 * i); }

// Characters the line takes now: the screen's text width while the editor
// fills in a template block, else 40. Kept inside the 256-byte line.
int16_t input_line_char_limit() {
  int32_t limit = help_topic == HELP_TOPIC_TEMPLATE_FIELDS ? video_mode_word : input_line_limit;
  if (limit > input_line_size - 1) limit = input_line_size - 1;
  return int16_t(limit < 0 ? 0 : limit);
}

void draw_cell(window_rec* w, int32_t i, char c) {
  const char text[2] = {c, 0};
  draw_window_text(w, cell_x(i), input_text_y, text, 1);
}

}  // namespace

// --- keys ---

int16_t filter_input_line_key(int16_t key) {
  if (key == KCANCEL && input_line_length > 0 && input_line_now.display != DISPLAY_MESSAGES) {
    --input_line_length;
    input_line[input_line_length] = 0;
    return 0;
  }
  if (key >= 32 && key <= 127) return append_input_char(key);
  return key;
}

int16_t append_input_char(int16_t key) {
  // 1. A confirmation waits: the character is its answer, and the page runs
  // the entry that asked again.
  if (offset_confirm_answer != 0) {
    offset_confirm_answer = uint8_t(key);
    return offset_entry_key;
  }
  // 2. Letters are commands on HELP and MESSAGES.
  if (current_display == DISPLAY_HELP || current_display == DISPLAY_MESSAGES) return key;
  // 3-4. A full line takes nothing more, except the answer of an editor question.
  cursor_mark_rec* mark = current_cursor_mark;
  if (input_line_length >= input_line_char_limit() && !(mark && mark->state == 1)) return key;
  // 5. The editor's field under the cursor.
  if (mark) {
    if (mark->state == 0) {
      // Sound form: a kind outside the table is refused instead of read past it.
      if (mark->kind >= cursor_kind_count || cursor_kind_ops[mark->kind].accept() == 0) {
        invalid_key_until = ticks_from_now(invalid_key_ticks);
        return key;
      }
    } else if (mark->state == 1) {
      if (key == 'Y' || key == 'y' || key == 'N' || key == 'n') {
        mark->state = uint8_t(key == 'Y' || key == 'y' ? 'Y' : 'N');
        restore_cursor_char();
      } else {
        invalid_key_until = ticks_from_now(invalid_key_ticks);
      }
      return key;
    }
  }
  // 6. Append.
  input_line[input_line_length] = char(key);
  ++input_line_length;
  input_line[input_line_length] = 0;
  invalid_key_until = 0;
  input_typing_until = ticks_from_now(typing_hold_ticks);
  return key;
}

int16_t scroll_input_line_key(int16_t key) {
  const int16_t last = int16_t(input_line_length > input_pane_cells ? input_line_length - input_pane_cells : 0);
  int16_t first = input_line_first_shown;
  switch (key) {
    case KLEFT: first = int16_t(first - 1); break;
    case KRIGHT: first = int16_t(first + 1); break;
    case KHOME: first = 0; break;
    case KEND: first = last; break;
    default: return key;
  }
  input_line_first_shown = first < 0 ? int16_t(0) : first > last ? last : first;
  return 0;
}

// --- drawing ---

void snapshot_input_line() {
  // A scrolled line is shown from its first shown character.
  int16_t first = input_line_first_shown;
  if (first < 0 || first > input_line_length) first = 0;
  std::memset(input_line_now.text, 0, sizeof input_line_now.text);
  std::memcpy(input_line_now.text, input_line + first, size_t(input_line_size - first));
  input_line_now.length = int16_t(input_line_length - first);
  input_line_now.display = current_display;
}

void request_input_line_redraw() { input_line_redraw_request = -1; }

void clear_input_line_pane() {
  screen_window_rec* rec = input_line_pane_window;
  clear_input_line();
  if (!rec) return;
  int16_t vx, vy, vw, vh;
  get_viewport(&vx, &vy, &vw, &vh);
  set_viewport(rec->x, rec->y, desc_width(rec->desc), desc_height(rec->desc));
  clear_window_cells(&rec->window, cell_x(0), input_text_y, input_pane_cells);
  set_viewport(vx, vy, vw, vh);
}

void draw_blinking_cursor(window_rec* win, int16_t x, int16_t y, int16_t force) {
  if (ticks_past(cursor_blink_due) <= 0 && force == 0) return;
  x = int16_t(x + win->client_x0);
  y = int16_t(y + win->client_y0);
  if (force == 0) {
    cursor_blink_due = ticks_from_now(cursor_blink_ticks);
    cursor_blink_phase = int16_t(cursor_blink_phase ^ 1);
  }
  uint8_t colour = force != 0 || cursor_blink_phase == 0 ? 255 : uint8_t(page_frame_colour());
  uint8_t previous = set_foreground(colour);
  draw_line(int16_t(x - 1), y, int16_t(x - 1), int16_t(y + 14));
  draw_line(x, y, x, int16_t(y + 14));
  set_foreground(previous);
}

void draw_input_line_pane(screen_window_rec* rec) {
  window_rec* w = &rec->window;
  // 1. First drawing: the window and the prompt's width.
  if (!rec->drawn) {
    input_line_pane_window = rec;
    create_window(w, "", 0, input_pane_colour, 0, 0, desc_width(rec->desc), desc_height(rec->desc));
    set_window_colour(w, 0);
    set_window_highlight(w, page_frame_colour(), 255);
    input_prompt_width = get_text_cells(get_label_text(LABEL_INPUT)) * 8;
  }
  // 2. Full drawing.
  if (rec->redraw || input_line_redraw_request) {
    draw_window(w, -1);
    draw_window_text(w, input_prompt_x, input_text_y, get_label_text(LABEL_INPUT), 16);
    snapshot_input_line();
    draw_window_text(w, cell_x(0), input_text_y, input_line_now.text, input_line_size);
    input_line_redraw_request = 0;
  }
  // 3-4. This pass's copy; MESSAGES edits its note with the keys, so no cursor there.
  snapshot_input_line();
  if (input_line_now.display == DISPLAY_MESSAGES) return;
  // 5. The changed cells.
  const input_line_snapshot_rec& now_line = input_line_now;
  const input_line_snapshot_rec& old_line = input_line_shown;
  if (rec->redraw || std::strcmp(now_line.text, old_line.text) != 0) {
    draw_blinking_cursor(w, cell_x(old_line.length), input_text_y, -1);
    if (now_line.length == 0) {
      clear_input_line_pane();
    } else if (old_line.length > now_line.length) {
      for (int32_t i = 0; i < old_line.length; ++i) {
        if (i >= now_line.length) clear_window_cells(w, cell_x(i), input_text_y, 1);
        else if (now_line.text[i] != old_line.text[i]) draw_cell(w, i, now_line.text[i]);
      }
    } else {
      for (int32_t i = 0; i < now_line.length; ++i)
        if (i >= old_line.length || now_line.text[i] != old_line.text[i]) draw_cell(w, i, now_line.text[i]);
    }
    input_line_shown = input_line_now;
  }
  // 6. The cursor at the end of the line, on every pass.
  draw_blinking_cursor(w, cell_x(input_line_now.length), input_text_y, 0);
}

void reset_input_line_pane_words() {
  std::memset(&input_line_now, 0, sizeof input_line_now);
  std::memset(&input_line_shown, 0, sizeof input_line_shown);
  input_line_pane_window = nullptr;
  input_prompt_width = 0;
  input_line_redraw_request = 0;
  cursor_blink_due = 0;
  cursor_blink_phase = 0;
  invalid_key_until = 0;
  input_typing_until = 0;
  input_line_first_shown = 0;
}
