// The real-time clock page: title, help lines, the date and the time in the
// large font with a chamfered frame around the selected one, and its keys.
// The selected field is drawn from the display copy, which the cursor keys
// and the handle step; the other from the running clock.
#include "executive/real_time_clock_page.h"

#include "emulator/clock_chip.h"
#include "emulator/date_time.h"
#include "emulator/tick_count.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_conditions.h"
#include "executive/mode_words.h"
#include "interpreter/machine_queries.h"
#include "screen/draw_primitives.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"
#include "screen/widget_support.h"

int16_t clock_page_field;
int32_t clock_page_edited;
int16_t clock_page_blink;
int32_t clock_page_next_blink;

namespace {

constexpr int16_t FIELD_NONE = 0, FIELD_DATE = 1, FIELD_TIME = 2;
constexpr int16_t colour_title = 0x07;
constexpr int16_t colour_normal = 0x17;
constexpr int16_t colour_alert = 0x47;  // the JOG note and the blink
constexpr int32_t blink_ticks = 25;
constexpr int16_t typed_limit = 20;     // the line takes a character while it holds at most this many
constexpr int16_t help_width = 70;

// The chamfered frame of each field, and where its text stands.
struct field_place_rec {
  int16_t x0, y0, x1, y1;
  int16_t col, row;
};
constexpr field_place_rec date_place = {256, 170, 390, 197, 34, 13};
constexpr field_place_rec time_place = {256, 200, 390, 227, 35, 15};

constexpr const char* help_no_field[3] = {
    "Use the up and down cursor arrows to select the date or time.         ",
    "To set time: enter the time in hh:mm:ss format and press WRITE.       ",
    "Adjust by jog handle: use up and down arrows to access date/time.",
};
constexpr const char* help_field[3] = {
    "Adjust using the left and right cursor arrows or the jog handle.      ",
    "",
    "",
};

// Both frames drawn over in the background colour, so neither field shows
// as selected.
void erase_field_frames() {
  const saved_colours c = save_colours();
  set_foreground(c.background);
  for (const field_place_rec& p : {date_place, time_place}) draw_frame(p.x0, p.y0, p.x1, p.y1, 4);
  restore_colours(c);
}

void draw_field(const field_place_rec& p, bool selected, int16_t draw, void (*display_text)(char*),
                void (*clock_text)(char*)) {
  set_colour(colour_normal);
  char text[clock_date_text_size];
  if (selected) {
    draw_frame(p.x0, p.y0, p.x1, p.y1, 4);
    display_text(text);
    if (clock_page_blink) set_colour(clock_page_blink);
  } else {
    clock_text(text);
  }
  if (draw) {
    goto_text_cell(p.col, p.row);
    put_text_large(text);
  }
  set_colour(colour_normal);
}

void draw_page(int16_t draw) {
  set_colour(colour_title);
  goto_text_cell(8, 3);
  put_text(get_message_text(MESSAGE_REAL_TIME_CLOCK));
  if (operating_mode == MODE_JOG) {
    set_colour(colour_alert);
    goto_text_cell(3, 9);
    put_text("Jog mode active. Use L/R arrows to adjust or change mode to use jog handle.");
    set_colour(colour_normal);
  }
  const char* const* help = clock_page_field == FIELD_NONE ? help_no_field : help_field;
  for (int16_t i = 0; i < 3; ++i) {
    goto_text_cell(8, int16_t(5 + i));
    print_text_padded(help[i], help_width);
  }
  set_colour(colour_normal);

  // While the selected field is edited its colour alternates every 25 ticks.
  const int32_t now = tick_count.load(std::memory_order_relaxed);
  if (clock_page_edited && now - clock_page_next_blink >= 0) {
    clock_page_blink = clock_page_blink ? 0 : colour_alert;
    clock_page_next_blink = now + blink_ticks;
  }
  draw_field(date_place, clock_page_field == FIELD_DATE, draw, format_display_date, format_current_date);
  draw_field(time_place, clock_page_field == FIELD_TIME, draw, format_display_time, format_current_time);
}

// The display copy from the clock; the selected field starts to blink.
void take_clock_copy() {
  copy_clock_to_display();
  clock_page_next_blink = tick_count.load(std::memory_order_relaxed) + blink_ticks;
  clock_page_edited = -1;
}

void leave_fields() {
  erase_field_frames();
  clock_page_field = FIELD_NONE;
  clock_page_blink = 0;
  clock_page_edited = 0;
}

void step_field(int16_t direction) {
  int16_t done = 0;
  if (clock_page_field == FIELD_TIME)
    done = direction > 0 ? add_display_minutes(1) : subtract_display_minutes(1);
  else if (clock_page_field == FIELD_DATE)
    done = direction > 0 ? add_display_days(1) : subtract_display_days(1);
  if (done) clock_page_edited = -1;
}

void write_clock() {
  if (input_line_length > 0) {
    // The typed text goes to both setters; the one that cannot read it reports its own error.
    set_date_from_text(input_line_length, input_line);
    set_time_from_text(input_line_length, input_line);
    goto_text_cell(0, int16_t(get_screen_metric(4) - 1));
    print_text_padded("", int16_t(input_line_length));  // the echo goes with the line
    clear_input_line();
  } else if (clock_page_field == FIELD_DATE) {
    write_date_to_chip();
  } else if (clock_page_field == FIELD_TIME) {
    write_time_to_chip();
  }
  leave_fields();
}

void type_character(int16_t key) {
  if (input_line_length > typed_limit) return;
  goto_text_cell(input_line_length, int16_t(get_screen_metric(4) - 1));
  put_char(uint16_t(key));
  input_line[input_line_length++] = char(key);
  input_line[input_line_length] = 0;
}

void handle_key(int16_t key) {
  switch (key) {
    case KLEFT: step_field(-1); return;
    case KRIGHT: step_field(1); return;
    case KUP:
    case KPUP:
      erase_field_frames();
      clock_page_field = clock_page_field == FIELD_NONE ? FIELD_TIME : int16_t(clock_page_field - 1);
      if (clock_page_field != FIELD_NONE) take_clock_copy();
      return;
    case KDOWN:
    case KPDOWN:
      erase_field_frames();
      clock_page_field = clock_page_field == FIELD_TIME ? FIELD_NONE : int16_t(clock_page_field + 1);
      // Only the date takes a fresh copy: from the date to the time an edited date is kept.
      if (clock_page_field == FIELD_DATE) take_clock_copy();
      return;
    case KWRITE: write_clock(); return;
    case KHOME: leave_fields(); return;
    default:
      if ((key >= '0' && key <= '9') || key == ':' || key == '-' || key == ' ') type_character(key);
      return;
  }
}

}  // namespace

void show_real_time_clock_page(int16_t /*unused*/, int16_t draw, int16_t key) {
  draw_page(draw);
  if (key == 0) key = poll_handle_as_cursor_key();
  if (key == 0) return;
  if (is_machine_in_motion()) {
    show_message(get_message_text(MESSAGE_NOT_AVAILABLE), -1);
    return;
  }
  handle_key(key);
}

void reset_real_time_clock_page_words() {
  clock_page_field = 0;
  clock_page_edited = 0;
  clock_page_blink = 0;
  clock_page_next_blink = 0;
}
