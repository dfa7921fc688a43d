// A game of three in a row against the control, hidden in the quick code's
// help page. It runs as a popup of the quick code, one step a pass, and
// reads the player's answers from the input line. Each row, column and
// diagonal keeps the sum of its marks (5 the player's, 1 the control's), so
// a sum tells what the line holds and the control's move is chosen from the
// sums alone. Runs on the CNC thread.
#include <cstring>

#include "conversational/conversational.h"
#include "conversational/quick_code.h"
#include "emulator/tick_count.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "screen/draw_primitives.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"

// Squares lie at [row][column] with both indexes 1 to 3, and the cells around them hold the
// running sums: [row][0] a row, [0][column] a column, [0][0] the diagonal where row equals column,
// [4][0] the one where they add up to 4. A free square is 0. At most three marks share a line, so
// 5 and 1 never mix up: 11 is two player marks and one of the control's.
int32_t game_sums[5][4];
// game_state runs 1 set up, 2 letter choice, 3 play, 4 to 6 draw, win or loss, 7 and 8 the replay
// question; 0 is idle. Within 3, game_sub_state runs 9 prompt, 10 player's entry, 11 pause, 12 the
// control's move.
int32_t game_state, game_sub_state, game_turn, game_moves;

namespace {

// Indexed by PLAYER and CONTROL. Both are zero until start_game sets them, and a mark placed
// before that would leave its square looking free.
int32_t game_mark_values[2];
char game_letters[2];
int32_t game_wait_until;
struct game_box_rec {
  int16_t x0, y0, x1, y1;
} game_box;

constexpr int32_t PLAYER = 0, CONTROL = 1;

// Padding to 36 characters wipes a longer message left on the same row, and an empty text blanks
// the row. The buffer takes 39 characters, and the format does not cut longer ones.
void print_game_text(int16_t row, const char* text) {
  char line[40];
  format_string(line, "%-36s", text);
  goto_text_cell(int16_t(game_box.x0 / 8 + 1), int16_t(game_box.y0 / 14 + row));
  put_text(line);
}

void draw_game_window() {
  // The box is kept in pixels, and text cells are 8 wide and 14 high, so x0 88 and y0 28 give
  // column 11, row 2.
  const game_box_rec& b = game_box;
  set_colour(23);
  clear_text_rect(int16_t(b.x0 / 8), int16_t(b.y0 / 14), int16_t(b.x1 / 8), int16_t(b.y1 / 14));
  clear_area(b.x0, b.y0, b.x1, b.y1);
  set_colour(113);
  fill_rect_foreground(b.x0, b.y0, b.x1, int16_t(b.y0 + 14));
  goto_text_cell(int16_t(b.x0 / 8), int16_t(b.y0 / 14));
  put_text("TicTacToe");
  goto_text_cell(int16_t(b.x1 / 8 - 5), int16_t(b.y0 / 14));
  put_text("-Exit");
  set_colour(23);
  draw_frame(int16_t(b.x0 - 1), int16_t(b.y0 - 1), int16_t(b.x1 + 1), int16_t(b.y1 + 1), 1);
  draw_line(b.x0, int16_t(b.y0 + 14), b.x1, int16_t(b.y0 + 14));
  set_colour(65);
  goto_text_cell(int16_t(b.x1 / 8 - 11), int16_t(b.y0 / 14));
  put_text("CANCEL");
  set_colour(23);
}

// The first call draws the grid and the square numbers; later calls only put letters over them,
// repainting each mark on the board from game_sums.
void draw_game_board(bool first) {
  const game_box_rec& b = game_box;
  if (first) {
    set_colour(7);
    draw_line(89, 110, 383, 110);
    draw_line(89, 180, 383, 180);
    draw_line(185, 44, 185, 250);
    draw_line(285, 44, 285, 250);
    set_colour(87);
    for (int k = 0; k < 3; ++k) {
      for (int c = 0; c < 3; ++c) {
        char digit[4];
        format_string(digit, "%d", k * 3 + c + 1);
        goto_text_cell(int16_t(b.x0 / 8 + 6 + 12 * c), int16_t(b.y0 / 14 + 3 + 5 * k));
        put_text(digit);
      }
    }
  } else {
    set_colour(71);
    for (int k = 0; k < 3; ++k) {
      for (int c = 0; c < 3; ++c) {
        const int32_t v = game_sums[k + 1][c + 1];
        if (v == 0) continue;
        const char letter[2] = {v == game_mark_values[PLAYER] ? game_letters[PLAYER] : game_letters[CONTROL], 0};
        goto_text_cell(int16_t(b.x0 / 8 + 5 + 12 * c), int16_t(b.y0 / 14 + 2 + 5 * k));
        put_text_large(letter);
      }
    }
  }
  set_colour(23);
}

// Lines: 0 the first diagonal, 1..3 the rows, 4 the second diagonal.
int32_t line_sum(int32_t line) { return line == 0 ? game_sums[0][0] : line == 4 ? game_sums[4][0] : game_sums[line][0]; }

// Returns the first match, with the first diagonal tried before the rows. Since 0 is a valid line,
// callers must test for >= 0 and not for nonzero.
int32_t find_line_with_sum(int32_t s) {
  for (int32_t line : {0, 1, 2, 3, 4})
    if (line_sum(line) == s) return line;
  return -1;
}
int32_t find_column_with_sum(int32_t s) {
  for (int32_t k = 1; k <= 3; ++k)
    if (game_sums[0][k] == s) return k;
  return -1;
}

// Places one control mark on a free square of the line and tells whether it did; a full line
// leaves the board unchanged.
bool fill_line(int32_t line) {
  if (line == 0) {
    for (int32_t i = 1; i <= 3; ++i)
      if (game_sums[i][i] == 0) return place_mark(i, i, CONTROL), true;
    return false;
  }
  if (line == 4) {
    for (int32_t i = 3; i >= 1; --i)
      if (game_sums[i][4 - i] == 0) return place_mark(i, 4 - i, CONTROL), true;
    return false;
  }
  // In a row, the free square is picked by its column's sum: first a column with one control mark,
  // then one player mark, then empty, then one of each.
  for (int32_t s : {1, 5, 0, 6})
    for (int32_t k = 1; k <= 3; ++k)
      if (game_sums[line][k] == 0 && game_sums[0][k] == s) return place_mark(line, k, CONTROL), true;
  // Columns summing to 2 or 10 are not in the list above, so a row whose free squares all lie in
  // such columns is filled here.
  for (int32_t k = 1; k <= 3; ++k)
    if (game_sums[line][k] == 0) return place_mark(line, k, CONTROL), true;
  return false;
}

// Unlike a row, a column has no fallback: if its free square lies in a row summing to 10, nothing
// is placed and the caller goes on to its blocking rules, which can take that same square.
bool fill_column(int32_t column) {
  for (int32_t s : {1, 5, 0, 6})
    for (int32_t r = 1; r <= 3; ++r)
      if (game_sums[r][column] == 0 && game_sums[r][0] == s) return place_mark(r, column, CONTROL), true;
  return false;
}

bool has_sum(int32_t s) {
  for (int32_t line : {0, 1, 2, 3, 4})
    if (line_sum(line) == s) return true;
  return find_column_with_sum(s) >= 0;
}

void end_game() {
  set_colour(0);
  const game_box_rec& b = game_box;
  // The frame was drawn one pixel outside the box, so the cleared area is one pixel larger on each
  // side.
  clear_area(int16_t(b.x0 - 1), int16_t(b.y0 - 1), int16_t(b.x1 + 1), int16_t(b.y1 + 1));
  clear_text_rect(int16_t(b.x0 / 8), int16_t(b.y0 / 14), int16_t(b.x1 / 8), int16_t(b.y1 / 14));
  set_colour(23);
  quick_code_context.popup.redraw_request = -1;
  // Hands the popup back to the step it was opened from; game_state 0 then makes run_game do
  // nothing.
  quick_code_context.popup.kind = quick_code_context.popup.return_step;
  game_state = 0;
}

void run_game_turn() {
  switch (game_sub_state) {
    case 9:
      print_game_text(17, "Select your square.");
      game_sub_state = 10;
      return;
    case 10: {
      if (input_line_length == 0) return;
      const char c = input_line[0];
      const bool one_digit = input_line_length == 1 && c >= '1' && c <= '9';
      clear_input_line();
      if (!one_digit) return;
      // Squares are numbered row by row: 6 gives row 8 / 3 = 2 and column 5 % 3 + 1 = 3.
      const int32_t n = c - '0';
      const int32_t row = (n + 2) / 3, column = (n - 1) % 3 + 1;
      // The sub state stays 10, so the next entry is taken as a new try. place_mark does not check
      // this itself.
      if (game_sums[row][column] != 0) {
        print_game_text(17, "Taken! Try again.");
        return;
      }
      place_mark(row, column, PLAYER);
      // The win is tested before the move count, so a ninth mark that completes a line counts as a
      // win and not a draw.
      if (has_sum(15)) {
        draw_game_board(false);
        game_state = 5;
        return;
      }
      draw_game_board(false);
      if (++game_moves > 8) {
        game_state = 4;
        return;
      }
      if (game_moves == 1) print_game_text(16, "");
      print_game_text(17, "Now it's my turn!");
      // The pause is polled once a pass in sub state 11 instead of blocking the thread.
      game_wait_until = tick_count.load() + 80;
      game_sub_state = 11;
      return;
    }
    case 11:
      if (tick_count.load() > game_wait_until) game_sub_state = 12;
      return;
    case 12:
      game_turn = 1;
      if (choose_computer_square()) {
        draw_game_board(false);
        game_state = 6;
        return;
      }
      draw_game_board(false);
      if (++game_moves > 8) {
        game_state = 4;
        return;
      }
      game_turn = 0;
      game_sub_state = 9;
      return;
    default:
      game_sub_state = 9;
      return;
  }
}

}  // namespace

// The square must be free, or its old mark would stay in the sums. The centre, row 2 and column 2,
// adds to four sums: its row, its column and both diagonals.
void place_mark(int32_t row, int32_t column, int32_t who) {
  const int32_t v = game_mark_values[who];
  game_sums[row][column] = v;
  game_sums[row][0] += v;
  game_sums[0][column] += v;
  if (row == column) game_sums[0][0] += v;
  if (row + column == 4) game_sums[4][0] += v;
}

// Each rule runs only while nothing is placed, so a call adds at most one mark. A sum of 2 or 10
// always means two equal marks and a free square.
int32_t choose_computer_square() {
  bool placed = false;
  // 1.-2. complete a line of its own
  if (int32_t line = find_line_with_sum(2); line >= 0) placed = fill_line(line);
  if (!placed)
    if (int32_t column = find_column_with_sum(2); column >= 0) placed = fill_column(column);
  // 3.-4. block the player's two in a row
  if (!placed)
    if (int32_t line = find_line_with_sum(10); line >= 0) placed = fill_line(line);
  if (!placed)
    if (int32_t column = find_column_with_sum(10); column >= 0) placed = fill_column(column);
  // 5. build on the lines by their sums
  for (int32_t s : {1, 5, 0, 6}) {
    if (placed) break;
    // If the player opens on the centre, no sum is 1, and 5 is found first on diagonal 0; the
    // control takes square 1 and that diagonal becomes 6.
    if (int32_t line = find_line_with_sum(s); line >= 0) placed = fill_line(line);
    if (!placed)
      if (int32_t column = find_column_with_sum(s); column >= 0) placed = fill_column(column);
  }
  // A board the rules find no square on still gets a move while one is free.
  for (int32_t r = 1; r <= 3 && !placed; ++r)
    for (int32_t k = 1; k <= 3 && !placed; ++k)
      if (game_sums[r][k] == 0) place_mark(r, k, CONTROL), placed = true;
  // The win is read from the sums: three of the control's marks in a line.
  return has_sum(3) ? 1 : 0;
}

void start_game() {
  game_turn = 0;
  game_moves = 0;
  // Clears squares and sums together; they must agree, because moves and wins are judged from the
  // sums.
  std::memset(game_sums, 0, sizeof game_sums);
  game_mark_values[PLAYER] = 5;
  game_mark_values[CONTROL] = 1;
  game_box = {88, 28, 384, 280};
  draw_game_window();
  draw_game_board(true);
  goto_text_cell(int16_t(game_box.x0 / 8 + 1), int16_t(game_box.y0 / 14 + 17));
  put_text("Would you like to be \"X\" or \"O\"?");
  game_state = 2;
}

void run_game() {
  // Tested ahead of the states, so the game can be left at any point, even during the pause.
  if (conversational_key == KCANCEL || conversational_key == KUNDO) {
    end_game();  // the key stays for the quick code
    return;
  }
  switch (game_state) {
    case 1:
      start_game();
      return;
    case 2: {
      // Only the first character counts, and it is copied before the line is cleared. Any other
      // letter leaves the state at 2, so the question stays open.
      const char c = input_line[0];
      if (c == 0) return;
      clear_input_line();
      if (c == 'X' || c == 'x') {
        game_letters[PLAYER] = 'X', game_letters[CONTROL] = 'O';
      } else if (c == 'O' || c == 'o') {
        game_letters[PLAYER] = 'O', game_letters[CONTROL] = 'X';
      } else {
        return;
      }
      char text[20] = "You entered: ";
      // The prefix is 13 characters long, so the letter goes to index 13.
      text[13] = game_letters[PLAYER];
      text[14] = 0;
      print_game_text(16, text);
      game_state = 3;
      game_sub_state = 9;
      return;
    }
    case 3:
      run_game_turn();
      return;
    case 4:
    case 5:
    case 6:
      print_game_text(16, game_state == 4 ? "CATS GAME!" : game_state == 5 ? "YOU WIN!!!" : "YOU LOSE... I WIN!");
      // The result stays on row 16 while the next pass writes the replay question on row 17.
      game_state = 7;
      return;
    case 7:
      print_game_text(17, "Would you like to play again? (Y/N)");
      game_state = 8;
      return;
    case 8: {
      const char c = input_line[0];
      clear_input_line();
      if (c == 'Y' || c == 'y')
        game_state = 1;
      else if (c == 'N' || c == 'n')
        end_game();
      return;
    }
    default:
      return;
  }
}

void reset_quick_code_game_words() {
  std::memset(game_sums, 0, sizeof game_sums);
  game_state = game_sub_state = game_turn = game_moves = 0;
  game_mark_values[0] = game_mark_values[1] = 0;
  game_letters[0] = game_letters[1] = 0;
  game_wait_until = 0;
  game_box = {};
}
