// Text-cell screens of the older 640 x 480 layout that nothing starts: the
// message text editor and the format error line (CNC thread).
#include "screen/message_text_editor.h"

#include <cstring>

#include "diagnostics/online_monitor.h"
#include "executive/alarm_pages.h"
#include "executive/bbu_layout.h"
#include "executive/key_codes.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/screen_pass.h"

int16_t message_editor_cursor;

namespace {

constexpr int16_t message_line_chars = 80;
constexpr int16_t message_lines = 8;
constexpr int16_t message_chars = message_line_chars * message_lines;  // 640
constexpr int16_t editor_first_row = 3;

char* message_text() { return bbu_array<char>(bbu::message_area); }

}  // namespace

void draw_message_text_editor() {
  goto_text_cell(0, 0);
  print_text_padded("G-CODE ERRORS", 80);
  // The error record: the program before '(', the line after the ')'.
  char program[16] = "", line[80] = "";
  // Without a '(' the whole record counts as the program; without a ')' after it the line text
  // stays empty.
  const char* record = gcode_error_record;
  const char* open = std::strchr(record, '(');
  const char* close = open ? std::strchr(open, ')') : nullptr;
  size_t program_length = open ? size_t(open - record) : std::strlen(record);
  // The buffers start zero-filled, so copying at most 15 (below, 79) characters leaves a
  // terminating 0.
  std::memcpy(program, record, program_length < 15 ? program_length : 15);
  if (close) {
    const char* rest = close + 1;
    size_t n = std::strcspn(rest, "\r\n");
    std::memcpy(line, rest, n < 79 ? n : 79);
  }
  char text[128];
  format_string(text, "PROGRAM: %s", program);
  goto_text_cell(0, 1);
  print_text_padded(text, 40);
  format_string(text, "LINE: %s", line);
  print_text_padded(text, 40);
  const char* area = message_text();
  for (int16_t r = 0; r < message_lines; ++r) {
    char row[message_line_chars + 1];
    for (int16_t c = 0; c < message_line_chars; ++c) {
      char ch = area[r * message_line_chars + c];
      // Control bytes, zeros included, become blanks in the row copy only, so a 0 in the area
      // can't cut the row short.
      row[c] = ch >= 32 && ch < 127 ? ch : ' ';
    }
    row[message_line_chars] = 0;
    goto_text_cell(0, int16_t(editor_first_row + r));
    print_text_padded(row, message_line_chars);
  }
  set_cursor_cell(int16_t(message_editor_cursor % message_line_chars),
                  int16_t(editor_first_row + message_editor_cursor / message_line_chars));
}

// Changes only the area and the cursor; the screen follows at the next draw_message_text_editor.
int16_t message_text_editor_key(int16_t key) {
  char* area = message_text();
  int16_t& cursor = message_editor_cursor;
  // The cases below index the area with the cursor, so it is brought into range first.
  if (cursor < 0 || cursor >= message_chars) cursor = 0;
  switch (key) {
    // Adding 640 before the subtraction keeps the remainder from going negative: 0 steps back to
    // 639.
    case KLEFT: cursor = int16_t((cursor + message_chars - 1) % message_chars); return 0;
    case KRIGHT: cursor = int16_t((cursor + 1) % message_chars); return 0;
    case KUP: cursor = int16_t((cursor + message_chars - message_line_chars) % message_chars); return 0;
    case KDOWN: cursor = int16_t((cursor + message_line_chars) % message_chars); return 0;
    case KHOME: cursor = 0; return 0;
    case KEND: cursor = message_chars - 1; return 0;
    case KDELETE: {  // the cursor's line goes; the lines below move up, the last becomes blanks
      int16_t line_start = int16_t(cursor / message_line_chars * message_line_chars);
      // With the cursor at 165 the line starts at 160 and 400 bytes move up; on the last line the
      // count is 0 and only the blanking acts.
      std::memmove(area + line_start, area + line_start + message_line_chars,
                   size_t(message_chars - line_start - message_line_chars));
      std::memset(area + message_chars - message_line_chars, ' ', message_line_chars);
      return 0;
    }
    case KCANCEL: {  // the character before the cursor, within its line
      int16_t column = int16_t(cursor % message_line_chars);
      // At column 0 the key is used up without joining the line to the one above.
      if (column == 0) return 0;
      int16_t line_end = int16_t(cursor - column + message_line_chars);
      // With the cursor at 165, bytes 165..239 move to 164..238, 239 becomes blank and the cursor
      // ends at 164; later lines stay put.
      std::memmove(area + cursor - 1, area + cursor, size_t(line_end - cursor));
      area[line_end - 1] = ' ';
      --cursor;
      return 0;
    }
    default:
      if (key >= 32 && key <= 127) {
        area[cursor] = char(key);
        cursor = int16_t((cursor + 1) % message_chars);
        return 0;
      }
      return key;
  }
}

void draw_format_error_line(int16_t col, int16_t row) {
  if (debug_display_mode != DEBUG_DISPLAY_MODE_ON) return;
  goto_text_cell(col, row);
  print_formatted("SP ERR %s ", format_error_text);
}

void reset_message_text_editor_words() {
  // The message text itself is battery-backed.
  message_editor_cursor = 0;
}
