// The quick code's popups over its views: the help page, the list for
// choosing another template program, the output menu that asks where the
// G-code goes, the list for choosing or creating the destination program,
// the page shown when the template program is missing, and the small message
// box the lists use. Each runs inside the quick code's dispatch, one pass at
// a time. Runs on the CNC thread.
#include <cstring>

#include "conversational/conversational.h"
#include "conversational/quick_code.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/mode_words.h"
#include "executive/operating_modes.h"
#include "program/directory.h"
#include "program/edit_cursor.h"
#include "program/editor_commands.h"
#include "program/program_memory.h"
#include "screen/draw_primitives.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/screen_pass.h"
#include "transfer/file_requests.h"

#include "config.h"

// Draws one popup at a time and turns the keys pressed over it into a result for the quick code's
// dispatch. A pass through run_quick_code_popup either draws, when draw_request is -1, or hands
// conversational_key to the handler for qc.popup.kind, so drawing and key handling fall in
// separate passes. open_popup_box must set popup_box first, because the frame, text, list and
// closing code all take their geometry from it. Handlers zero the keys they use and pass choices
// on through qc.popup: a chosen template number, a destination mode, or another kind with a new
// draw request.
popup_box_rec popup_box;
int16_t message_box_shown;

// Lines are broken at each newline. The ruler of 31 dashes fits the 32 columns that
// open_popup_box(12, 3, 46, 15) leaves inside; a line longer than the width would run on into the
// next row.
const char quick_code_help_text[] =
    "          KEYS STROKES\n-------------------------------\n ARROW Keys  = Navigate\n NUMBER Keys = Data\n"
    " WRITE       = Enter Data\n UNDO        = Backup One Step\n F1          = JXD Help\n F2          = Select Template\n";
const char quick_code_not_found_text[] =
    "      TEMPLATE NOT FOUND!\n-------------------------------\n\n To load a different template,\n press F2. Select "
    "the desired\n template, then press WRITE.\n\n";

namespace {

constexpr int16_t LABEL_HELP = is_mill ? 380 : 403;  // "HELP"
constexpr int16_t page_mdi = 33;
constexpr char output_menu_text[] = " 1) SELECT/CREATE A PROGRAM\n 2) ADD TO CURRENT PROGRAM\n 3) MDI\n 4) CANCEL\n";

quick_code_rec& qc = quick_code_context;
popup_box_rec& box = popup_box;
// Selected line of the output menu, 0 to 3. It is separate from box.cursor, which serves the
// program lists.
int16_t output_cursor;

// One line of a text: from *p up to "\n" (taken away) or width characters.
int32_t next_text_line(const char** p, char* out, int32_t width) {
  // The out buffer needs width + 1 bytes. A line longer than width is not cut: *p stops at the
  // first character left over, and the next call returns the rest as a row of its own. Short lines
  // are padded with spaces, so a redrawn row covers what stood there before and an inverse row
  // spans the full width.
  int32_t n = 0;
  while (**p && **p != '\n' && n < width) out[n++] = *(*p)++;
  // A newline directly after exactly width characters is taken here too, so a line that just fits
  // does not produce an extra empty row.
  if (**p == '\n') ++*p;
  while (n < width) out[n++] = ' ';
  out[n] = 0;
  return n;
}

void redraw_request() { qc.popup.redraw_request = -1; }

void close_to_return_step() {
  close_popup_box();
  redraw_request();
}

// The popup's inside below the title band, where a message box may stand.
void erase_message_box() {
  // Does nothing unless a box was recorded with -1, which handle_template_program_key does for the
  // program-in-use message. The clearing takes the list's area with it, so the caller has to draw
  // the list again.
  if (message_box_shown != -1) return;
  set_colour(0);
  // Starts at y0 + 15, one pixel below the line that draw_popup_frame puts under the title at y0 +
  // 14.
  clear_area(box.x0, int16_t(box.y0 + 15), box.x1, box.y1);
  set_colour(23);
  message_box_shown = 0;
}

// --- the program lists (kinds 4 and 6) ---

bool entry_used(int32_t index) { return index >= 0 && index < program_count && program_numbers[index] >= 0; }

// Brings cursor and first_line into agreement before drawing, so callers just move the cursor and
// call this. With height 9 and first_line 1, rows show entries 1 to 9; moving to 10 scrolls by one
// to 2 to 10, while a jump to 20 makes 20 the top row. A cursor that lands on an unused entry is
// stepped back by one, which undoes an arrow press past the last program.
void draw_program_list(int16_t column, int16_t row) {
  set_colour(7);
  int16_t& cursor = box.cursor;
  int16_t& first = box.first_line;
  if (cursor >= first + box.height) {
    if (!entry_used(cursor))
      --cursor;
    else if (cursor > first + box.height)
      first = cursor;
    else
      ++first;
  } else if (cursor < first) {
    first = cursor;
  } else if (!entry_used(cursor) && cursor > 1) {
    --cursor;
  }
  for (int16_t r = 0; r < box.height; ++r) {
    const int32_t index = first + r;
    const int16_t y = int16_t((row + r) * 14);
    set_colour(0);
    // Text row n is centred on pixel n * 14, so its band reaches 7 pixels to either side. Both the
    // pixels and the text cells are cleared, even for unused entries, so rows left over from a
    // longer view disappear.
    clear_area(int16_t(column * 8), int16_t(y - 7), int16_t(column * 8 + box.width * 8), int16_t(y + 7));
    set_colour(7);
    clear_text_rect(column, int16_t(row + r), int16_t(column + box.width - 1), int16_t(row + r));
    if (!entry_used(index)) continue;
    char name[16];
    // Adding 100000 forces the leading zeros, and the extra first digit is then overwritten by the
    // letter: program 1 gives "100001" and then "O00001".
    format_string(name, "%6ld", static_cast<long>(program_numbers[index] + 100000));
    name[0] = 'O';
    goto_text_cell(column, int16_t(row + r));
    put_text(index == current_program ? "*" : " ");
    if (index == cursor) {
      set_colour(71);
      put_text_inverse(name);
      set_colour(7);
    } else {
      put_text(name);
    }
    char comment[128] = "";
    get_program_comment(comment, program_offsets[index]);
    const int32_t room = box.width - 6 > 0 ? box.width - 6 : 0;
    if (int32_t(std::strlen(comment)) > room) comment[room] = 0;
    char text[140];
    format_string(text, " %s", comment);
    put_text(text);
  }
  set_colour(23);
}

void draw_output_menu(int16_t column, int16_t row) {
  // The clamp guards the comparison below; a cursor outside 0 to 3 would leave no line
  // highlighted.
  if (output_cursor < 0) output_cursor = 0;
  if (output_cursor > 3) output_cursor = 3;
  const char* p = output_menu_text;
  char line[80];
  for (int16_t entry = 0; entry < 4; ++entry) {
    next_text_line(&p, line, box.width);
    goto_text_cell(column, int16_t(row + entry));
    // Adding to the current program is not offered while fnc_active is 1. The different colour
    // matches the key handler, which skips this line and ignores the digit 2.
    if (entry == 1 && fnc_active == 1)
      set_contrast_colour(100);
    else
      set_colour(7);
    if (entry == output_cursor) {
      set_colour(71);
      put_text_inverse(line);
    } else {
      put_text(line);
    }
  }
  set_colour(23);
}

// --- drawing the popup of the current kind ---

void draw_popup() {
  // Cleared before drawing, so the next pass goes to the key handler instead of drawing the popup
  // again.
  qc.popup.draw_request = 0;
  switch (qc.popup.kind) {
    case QC_HELP:
      open_popup_box(12, 3, 46, 15);
      draw_popup_frame(get_label_text(LABEL_HELP));
      draw_popup_text(box.first_column, box.first_row, quick_code_help_text);
      break;
    case QC_SELECT_TEMPLATE:
    case QC_SELECT_PROGRAM:
      open_popup_box(7, 3, 51, 15);
      draw_popup_frame(qc.popup.kind == QC_SELECT_TEMPLATE ? "SELECT TEMPLATE" : "SELECT/CREATE A PROGRAM");
      // Has to follow open_popup_box, which sets both to 0. The lists start at entry 1, and the
      // arrow keys do not move the cursor below it.
      box.cursor = box.first_line = 1;
      message_box_shown = 0;
      draw_program_list(box.first_column, box.first_row);
      break;
    case QC_OUTPUT:
      open_popup_box(12, 5, 46, 12);
      draw_popup_frame("OUTPUT G-CODE");
      output_cursor = 0;
      draw_output_menu(box.first_column, box.first_row);
      break;
    case QC_NOT_FOUND:
      open_popup_box(12, 3, 46, 15);
      draw_popup_frame("HELP MESSAGE");
      draw_popup_text(box.first_column, box.first_row, quick_code_not_found_text);
      break;
    default:
      break;
  }
}

// --- the keys of each kind ---

int32_t handle_help_key() {
  switch (conversational_key) {
    case KUP:
    case KDOWN:
      // Moving down is not limited here; draw_popup_text pulls first_line back. The help text has
      // 8 lines and the box 9 rows, so a step to 1 returns to 0 and the text stays put.
      box.first_line = int16_t(conversational_key == KUP ? (box.first_line > 0 ? box.first_line - 1 : 0)
                                                         : box.first_line + 1);
      box.cursor = box.first_line;
      conversational_key = 0;
      draw_popup_text(box.first_column, box.first_row, quick_code_help_text);
      return qc.step;
    case KUNDO:
    case KCANCEL:
      conversational_key = 0;
      close_to_return_step();
      return qc.popup.return_step;
    case KWRITE: {
      char word[8];
      quick_code_game_word(0, word);
      // The whole input line must equal the word, case included. Without a match for either word,
      // the key and the typed text are left as they were.
      if (std::strcmp(input_line, word) == 0) {
        conversational_key = 0;
        clear_input_line();
        close_popup_box();
        // The kind is what routes later passes to run_game, so it must change together with the
        // returned step.
        qc.popup.kind = QC_GAME;
        start_game();
        return QC_GAME;
      }
      quick_code_game_word(1, word);
      if (std::strcmp(input_line, word) == 0) {
        conversational_key = 0;
        clear_input_line();
        show_message_box(int16_t((box.x0 + box.x1) / 2 - 64), int16_t(box.y0 + 42), nullptr);
      }
      return qc.step;
    }
    default:
      return qc.step;
  }
}

int32_t handle_template_program_key() {
  switch (conversational_key) {
    case KLEFT:
    case KUP:
    case KRIGHT:
    case KDOWN: {
      // Read before the key is zeroed on the next line, since the direction is needed after that.
      const bool up = conversational_key == KLEFT || conversational_key == KUP;
      conversational_key = 0;
      erase_message_box();
      if (up)
        box.cursor = int16_t(box.cursor > 1 ? box.cursor - 1 : 1);
      else if (box.cursor + 1 < program_count)
        ++box.cursor;
      draw_program_list(box.first_column, box.first_row);
      return qc.step;
    }
    case KWRITE:
      conversational_key = 0;
      if (!entry_used(box.cursor)) return qc.step;
      if (box.cursor == current_program) {
        show_message_box(box.x0, int16_t(box.y0 + 42), get_message_text(MESSAGE_PROGRAM_IN_USE));
        message_box_shown = -1;
        return qc.step;
      }
      qc.popup.reload_request = -1;
      // The program number is handed over, not the list index.
      qc.popup.chosen_number = program_numbers[box.cursor];
      close_popup_box();
      // Closing clears the screen area but leaves popup_box unchanged, so its coordinates can
      // still place the wait message. Closing after this call would wipe the message.
      show_message_box(box.x0, int16_t(box.y0 + 42), get_message_text(MESSAGE_PLEASE_WAIT));
      redraw_request();
      return qc.step;
    case KUNDO:
    case KCANCEL:
      conversational_key = 0;
      close_to_return_step();
      // When the list was opened from the not-found page, cancelling returns there, and that page
      // needs a new draw request because closing has erased it.
      if (qc.popup.return_step == QC_NOT_FOUND) {
        qc.popup.kind = QC_NOT_FOUND;
        qc.popup.draw_request = -1;
      }
      return qc.popup.return_step;
    default:
      return qc.step;
  }
}

int32_t handle_output_menu_key() {
  const char c = input_line[0];
  // A digit acts as moving to that line and pressing WRITE: "3" sets the cursor to 2 and continues
  // into the MDI case in the same pass.
  if (c >= '1' && c <= '4') {
    if (c == '2' && fnc_active == 1) {
      clear_input_line();
    } else {
      output_cursor = int16_t(c - '1');
      conversational_key = KWRITE;
      clear_input_line();
    }
  }
  // The result is 2 while a popup of the output choice remains in use, 0 when it was cancelled and
  // -1 once a destination is set.
  int32_t result = 2;
  switch (conversational_key) {
    case KLEFT:
    case KUP:
      conversational_key = 0;
      if (output_cursor > 0) --output_cursor;
      // Steps over the blocked line: going up from 2 reaches 1 and then 0. The down keys do the
      // same from 0 to 2.
      if (output_cursor == 1 && fnc_active == 1) output_cursor = 0;
      draw_output_menu(box.first_column, box.first_row);
      return 2;
    case KRIGHT:
    case KDOWN:
      conversational_key = 0;
      if (output_cursor < 3) ++output_cursor;
      if (output_cursor == 1 && fnc_active == 1) output_cursor = 2;
      draw_output_menu(box.first_column, box.first_row);
      return 2;
    case KUNDO:
    case KCANCEL:
      conversational_key = 0;
      close_popup_box();
      result = 0;
      break;
    case KWRITE:
      conversational_key = 0;
      close_popup_box();
      switch (output_cursor) {
        case 0:
          qc.popup.kind = QC_SELECT_PROGRAM;
          // The program list replaces the menu on the next pass. The result stays 2, so the kind
          // set here is not overwritten by return_step below.
          qc.popup.draw_request = -1;
          result = 2;
          break;
        case 1:
          set_operating_mode(MODE_MEM, 1);
          // Read back after the mode change, so destination records the mode actually in force.
          qc.popup.destination = int32_t(get_operating_mode());
          result = -1;
          break;
        case 2:
          set_operating_mode(MODE_MDI, 3);
          qc.popup.destination = int32_t(get_operating_mode());
          switch_page(page_mdi);
          set_operating_mode(MODE_MDI, 1);
          result = -1;
          break;
        default:
          qc.popup.destination = 0;
          result = 0;
          break;
      }
      break;
    default:
      return 2;
  }
  redraw_request();
  if (result != 2) qc.popup.kind = qc.popup.return_step;
  return result;
}

int32_t handle_destination_program_key() {
  int32_t result = 2;
  switch (conversational_key) {
    case KLEFT:
    case KUP:
      conversational_key = 0;
      box.cursor = int16_t(box.cursor > 1 ? box.cursor - 1 : 1);
      draw_program_list(box.first_column, box.first_row);
      return 2;
    case KRIGHT:
    case KDOWN:
      conversational_key = 0;
      if (box.cursor + 1 < program_count) ++box.cursor;
      draw_program_list(box.first_column, box.first_row);
      return 2;
    case KUNDO:
    case KCANCEL:
      conversational_key = 0;
      close_popup_box();
      set_colour(23);
      redraw_request();
      result = 0;
      break;
    case KWRITE:
      conversational_key = 0;
      // Typed text takes precedence over the highlighted entry. The program it selects becomes the
      // cursor's entry and the list stays open; a WRITE with an empty input line then confirms it.
      if (input_line_length > 0) {
        select_program_command(1);
        qc.popup.redraw_request = 0;
        box.cursor = current_program;
        recompute_program_pointers();
        rebuild_program_display();
        draw_program_list(box.first_column, box.first_row);
        return 2;
      }
      if (!entry_used(box.cursor)) return 2;
      set_operating_mode(MODE_MEM, 1);
      // The pointers are recomputed from current_program and the display is rebuilt after them, so
      // these three steps must keep their order.
      current_program = box.cursor;
      recompute_program_pointers();
      rebuild_program_display();
      close_popup_box();
      set_colour(23);
      qc.popup.destination = int32_t(get_operating_mode());
      redraw_request();
      result = -1;
      break;
    default:
      return 2;
  }
  // Reached after cancelling or confirming; passes that keep the list open return earlier and
  // leave the kind alone.
  qc.popup.kind = qc.popup.return_step;
  return result;
}

}  // namespace

// Corners are given in cells of 8 by 14 pixels. The inside starts one column in and three rows
// down, below the title. For (12, 3, 46, 15) this gives x 96 to 368, width 32 and height 9; the
// output menu's (12, 5, 46, 12) gives height 4, exactly its four lines.
void open_popup_box(int16_t col0, int16_t row0, int16_t col1, int16_t row1) {
  box.x0 = int16_t(col0 * 8);
  box.y0 = int16_t(conv_page_top + row0 * 14);
  box.x1 = int16_t(col1 * 8);
  box.y1 = int16_t(conv_page_top + row1 * 14);
  box.first_column = int16_t(col0 + 1);
  box.first_row = int16_t((box.y0 + 42) / 14);
  box.last_column = int16_t((box.x1 - 8) / 8);
  box.last_row = int16_t(box.y1 / 14);
  box.width = int16_t(box.last_column - box.first_column);
  box.height = int16_t(box.last_row - box.first_row);
  box.first_line = 0;
  box.cursor = 0;
}

void draw_popup_frame(const char* title) {
  set_colour(23);
  clear_text_rect(int16_t(box.x0 / 8), int16_t(box.y0 / 14), int16_t(box.x1 / 8), int16_t(box.y1 / 14));
  clear_area(box.x0, box.y0, box.x1, box.y1);
  set_colour(113);
  fill_rect_foreground(box.x0, box.y0, box.x1, int16_t(box.y0 + 14));
  goto_text_cell(int16_t(box.x0 / 8 + 1), int16_t(box.y0 / 14 + 1));
  put_text(title);
  goto_text_cell(int16_t(box.x1 / 8 - 5), int16_t(box.y0 / 14 + 1));
  put_text("-Exit");
  set_colour(23);
  draw_frame(int16_t(box.x0 - 1), int16_t(box.y0 - 1), int16_t(box.x1 + 1), int16_t(box.y1 + 1), 1);
  draw_line(box.x0, int16_t(box.y0 + 14), box.x1, int16_t(box.y0 + 14));
  set_colour(65);
  // Six cells before "-Exit", the length of "CANCEL", so the two join as one label in two colours.
  // With x1 at 368 they start at cells 35 and 41.
  goto_text_cell(int16_t(box.x1 / 8 - 11), int16_t(box.y0 / 14 + 1));
  put_text("CANCEL");
  set_colour(23);
}

void draw_popup_text(int16_t column, int16_t row, const char* text) {
  int32_t lines = 0;
  char line[128];
  const int32_t width = box.width < int16_t(sizeof line) - 1 ? box.width : int16_t(sizeof line) - 1;
  // With no width next_text_line would not advance past a character, and the counting loop would
  // not end.
  if (width <= 0) return;
  for (const char* p = text; *p;) {
    next_text_line(&p, line, width);
    ++lines;
  }
  // The first shown line stays where the text's last line is still shown.
  const int32_t last_first = lines > box.height ? lines - box.height : 0;
  if (box.first_line > last_first) box.first_line = int16_t(last_first);
  if (box.first_line < 0) box.first_line = 0;
  set_colour(7);
  int32_t index = 0;
  for (const char* p = text; *p; ++index) {
    next_text_line(&p, line, width);
    if (index < box.first_line) continue;
    if (index - box.first_line >= box.height) break;
    goto_text_cell(column, int16_t(row + index - box.first_line));
    put_text(line);
  }
  // Leaves the number of the line after the last one shown, for example 8 once the whole help text
  // is on screen.
  box.cursor = int16_t(index);
  set_colour(23);
}

void close_popup_box() {
  set_colour(0);
  clear_text_rect(int16_t(box.x0 / 8), int16_t(box.y0 / 14), int16_t(box.x1 / 8), int16_t(box.y1 / 14));
  // One pixel larger on each side, because draw_popup_frame puts its border just outside the box.
  clear_area(int16_t(box.x0 - 1), int16_t(box.y0 - 1), int16_t(box.x1 + 1), int16_t(box.y1 + 1));
  set_colour(23);
}

// A null text shows the credit line. Text is cut to 30 characters, and the box is three cells
// wider than the text: two before it and one after. Ten characters give a width of 104 pixels. The
// caller sets message_box_shown if the box is to be erased later.
void show_message_box(int16_t x, int16_t y, const char* text) {
  char credit[32];
  if (text == nullptr) {
    quick_code_game_word(2, credit);
    text = credit;
  }
  char shown[31];
  std::strncpy(shown, text, 30);
  // strncpy writes no terminating 0 when the text has 30 or more characters.
  shown[30] = 0;
  const int16_t cells = int16_t(std::strlen(shown));
  const int16_t x1 = int16_t(x + cells * 8 + 24), y1 = int16_t(y + 14);
  set_colour(23);
  clear_text_rect(int16_t(x / 8), int16_t(y / 14), int16_t(x1 / 8), int16_t(y1 / 14));
  clear_area(x, y, x1, y1);
  draw_frame(int16_t(x - 1), int16_t(y - 1), int16_t(x1 + 1), int16_t(y1 + 1), 1);
  draw_frame(int16_t(x - 2), int16_t(y - 2), int16_t(x1 + 2), int16_t(y1 + 2), 1);
  set_colour(7);
  goto_text_cell(int16_t(x / 8 + 2), int16_t(y / 14 + 1));
  put_text(shown);
  set_colour(23);
}

// The caller supplies the space: 4 bytes for a word, 28 for the credit line.
int16_t quick_code_game_word(int16_t which, char* out) {
  // Built at run time from letter offsets, so the words do not stand in the
  // program as text: 0 opens the game, 1 shows the credit line, 2 is the line.
  static constexpr int8_t game[] = {'T' - 'A', 'O' - 'A', 'E' - 'A'};
  static constexpr int8_t credit[] = {'W' - 'A', 'H' - 'A', 'O' - 'A'};
  if (which == 2) {
    std::strcpy(out, "Built with care by the team");
    return 0;
  }
  const int8_t* letters = which == 0 ? game : credit;
  for (int i = 0; i < 3; ++i) out[i] = char('A' + letters[i]);
  out[3] = 0;
  return 0;
}

int32_t run_quick_code_popup() {
  if (qc.popup.draw_request == -1) {
    draw_popup();
    // The two popups of the output choice report 2, as their handlers do while open; the others
    // keep the current step.
    return qc.popup.kind == QC_OUTPUT || qc.popup.kind == QC_SELECT_PROGRAM ? 2 : qc.step;
  }
  switch (qc.popup.kind) {
    case QC_HELP:
      return handle_help_key();
    case QC_SELECT_TEMPLATE:
      return handle_template_program_key();
    case QC_OUTPUT:
      return handle_output_menu_key();
    case QC_SELECT_PROGRAM:
      return handle_destination_program_key();
    case QC_GAME:
      run_game();
      // run_game ends the game by changing the kind, and the dispatch then goes to return_step.
      return qc.popup.kind == QC_GAME ? QC_GAME : qc.popup.return_step;
    // The not-found page ends up here: it is drawn, but its keys are not handled in this function.
    default:
      return qc.step;
  }
}

void reset_quick_code_popup_words() {
  popup_box = popup_box_rec{};  // box refers to it
  message_box_shown = 0;
  output_cursor = 0;
}
