// The input line's key filter and the INPUT pane: what each typed key does to
// the line and what reaches the page, and the pane's redraw discipline
// counted in drawn and cleared cells.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/pass_harness.h"
#include "emulator/tick_count.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/main_loop.h"
#include "executive/mode_words.h"
#include "offsets/offset_entry.h"
#include "pages/input_line_pane.h"
#include "pages_fixture.h"
#include "program/program_view.h"
#include "program/quick_code.h"
#include "screen/graphics_driver.h"
#include "screen/screen_pass.h"
#include "screen/window_widget.h"

namespace {

std::vector<int16_t> page_keys;
int16_t record_page_key(int16_t key) {
  page_keys.push_back(key);
  return 0;
}

char editor_text[8] = "X?";
cursor_mark_rec question{};

struct filter_case {
  const char* name;
  int16_t display;
  int16_t help_topic;     // 6: a template block filled in on the edit line
  int16_t confirmation;   // offset_confirm_answer before the keys
  int16_t question;       // an editor cursor asking yes or no
  std::string typed;
  std::string line;       // the input line afterwards
  std::vector<int16_t> page;  // what the page key handler received
  int16_t answer;         // offset_confirm_answer, or the question's state byte, afterwards
  bool invalid_key;       // "INVALID KEY" blinks for 100 ticks
};

}  // namespace

TEST(InputLineFilter, KeysReachLineAndPage) {
  const std::string forty_one(41, 'A'), eighty_one(81, 'B');
  const filter_case cases[] = {
      {"41st character reaches only the page", DISPLAY_PROGRAM, 0, 0, 0, forty_one, std::string(40, 'A'),
       std::vector<int16_t>(41, 'A'), 0, false},
      {"edit view 6 takes 80", DISPLAY_PROGRAM, 6, 0, 0, eighty_one, std::string(80, 'B'),
       std::vector<int16_t>(81, 'B'), 0, false},
      {"HELP leaves the line alone", DISPLAY_HELP, 0, 0, 0, "XY", "", {'X', 'Y'}, 0, false},
      {"MESSAGES leaves the line alone", DISPLAY_MESSAGES, 0, 0, 0, "XY", "", {'X', 'Y'}, 0, false},
      {"a pending confirmation takes the letter", DISPLAY_PROGRAM, 0, 255, 0, "Y", "", {KWRITE}, 'Y', false},
      {"question takes y upper case", DISPLAY_PROGRAM, 0, 0, 1, "y", "", {'y'}, 'Y', false},
      {"question takes Y", DISPLAY_PROGRAM, 0, 0, 1, "Y", "", {'Y'}, 'Y', false},
      {"question takes n upper case", DISPLAY_PROGRAM, 0, 0, 1, "n", "", {'n'}, 'N', false},
      {"question takes N", DISPLAY_PROGRAM, 0, 0, 1, "N", "", {'N'}, 'N', false},
      {"question refuses Q", DISPLAY_PROGRAM, 0, 0, 1, "Q", "", {'Q'}, 1, true},
      {"question refuses 7", DISPLAY_PROGRAM, 0, 0, 1, "7", "", {'7'}, 1, true},
  };
  for (const filter_case& c : cases) {
    SCOPED_TRACE(c.name);
    pass_harness h;
    tick_count.store(500);
    current_display = c.display;
    help_topic = c.help_topic;
    video_mode_word = 80;
    offset_confirm_answer = uint8_t(c.confirmation);
    offset_entry_key = KWRITE;
    std::memcpy(editor_text, "X?", 3);
    question = {};
    question.text = editor_text;
    question.index = 1;
    question.saved_char = '5';
    question.state = 1;
    current_cursor_mark = c.question ? &question : nullptr;
    page_key_handler = record_page_key;
    page_keys.clear();
    for (char ch : c.typed) h.keys({int16_t(ch)});
    h.run(int(c.typed.size()) + 1);
    EXPECT_EQ(std::string(input_line), c.line);
    EXPECT_EQ(input_line_length, int16_t(c.line.size()));
    EXPECT_EQ(page_keys, c.page);
    if (c.confirmation) {
      EXPECT_EQ(offset_confirm_answer, c.answer);
    }
    if (c.question) {
      EXPECT_EQ(question.state, c.answer);
      EXPECT_STREQ(editor_text, c.answer == 1 ? "X?" : "X5");  // an answer puts the covered character back
    }
    EXPECT_EQ(invalid_key_until, c.invalid_key ? 600 : 0);
    current_cursor_mark = nullptr;
    help_topic = 0;
  }
}

TEST(InputLineFilter, CancelErasesOrPassesOnAnEmptyLine) {
  pass_harness h;
  current_display = DISPLAY_PROGRAM;
  page_key_handler = record_page_key;
  page_keys.clear();
  h.keys({'A', 'B', KCANCEL});
  h.run(3);
  EXPECT_STREQ(input_line, "A");
  EXPECT_EQ(page_keys, (std::vector<int16_t>{'A', 'B'}));  // the page never sees this CANCEL
  h.keys({KCANCEL, KCANCEL});
  h.run(2);
  EXPECT_EQ(input_line_length, 0);
  EXPECT_EQ(page_keys, (std::vector<int16_t>{'A', 'B', KCANCEL}));  // on the empty line it goes on
}

TEST(InputLineFilter, FieldTestRefusesWithInvalidKey) {
  pass_harness h;
  tick_count.store(40);
  current_display = DISPLAY_PROGRAM;
  cursor_mark_rec field{};
  field.kind = 2;
  current_cursor_mark = &field;  // the stand-in field kinds refuse every key
  EXPECT_EQ(append_input_char('1'), '1');
  EXPECT_EQ(input_line_length, 0);
  EXPECT_EQ(invalid_key_until, 140);
  field.kind = 9;  // a kind beyond the table is refused, not looked up
  EXPECT_EQ(append_input_char('2'), '2');
  EXPECT_EQ(input_line_length, 0);
  current_cursor_mark = nullptr;
  EXPECT_EQ(append_input_char('3'), '3');
  EXPECT_STREQ(input_line, "3");
  EXPECT_EQ(invalid_key_until, 0);  // an accepted character ends the blinking
}

namespace {

struct InputPane : pages_fixture {
  screen_window_rec* pane = nullptr;
  void SetUp() override {
    pages_fixture::SetUp();
    current_display = DISPLAY_PROGRAM;
    run_screen_pass();  // the first drawing creates the pane
    pane = &screen_window_table[0];
    ASSERT_EQ(input_line_pane_window, pane);
  }
  // One drawing of the pane as the screen pass makes it; returns {texts drawn, cells cleared}.
  std::pair<int, int> draw() {
    const int32_t texts = window_text_draw_count, cleared = window_cell_clear_count;
    set_viewport(pane->x, pane->y, desc_width(pane->desc), desc_height(pane->desc));
    draw_input_line_pane(pane);
    pane->drawn = 255;
    pane->redraw = 0;
    return {window_text_draw_count - texts, window_cell_clear_count - cleared};
  }
  static void set_line(const char* text) {
    clear_input_line();
    std::strcpy(input_line, text);
    input_line_length = int16_t(std::strlen(text));
  }
};

}  // namespace

TEST_F(InputPane, RedrawsOnlyChangedCells) {
  set_line("ABCDEFGH");
  draw();
  EXPECT_EQ(text_at(pane, input_prompt_width + 14, 6, 8), "ABCDEFGH");
  EXPECT_EQ(draw(), std::make_pair(0, 0)) << "an unchanged pass draws no text";
  set_line("ABCDEF");
  EXPECT_EQ(draw(), std::make_pair(0, 2)) << "shortening by two clears exactly two cells";
  set_line("ABZDEF");
  EXPECT_EQ(draw(), std::make_pair(1, 0)) << "a change in the middle redraws only that cell";
  EXPECT_EQ(text_at(pane, input_prompt_width + 14, 6, 8), "ABZDEF  ");
  set_line("ABZDEFGHI");
  EXPECT_EQ(draw(), std::make_pair(3, 0)) << "characters added at the end";
  clear_input_line();
  EXPECT_EQ(draw(), std::make_pair(0, 40)) << "emptying the line clears all 40 cells";
}

TEST_F(InputPane, CursorBlinksEvery25TicksAtTheEnd) {
  set_line("AB");
  tick_count.store(100);
  draw();
  const int x = input_prompt_width + 14 + 16;
  auto cursor_pixels = [&] { return pixels_of(pane, x - 1, 6, 2, 14, 0); };
  EXPECT_EQ(cursor_pixels(), 28);  // phase 1: drawn in the text colour
  tick_count.store(110);
  draw();
  EXPECT_EQ(cursor_pixels(), 28);  // not yet due
  tick_count.store(126);
  draw();
  EXPECT_EQ(cursor_pixels(), 0);
  EXPECT_EQ(cursor_blink_phase, 0);
}

TEST_F(InputPane, MessagesDisplayDrawsNoLine) {
  set_line("AB");
  current_display = DISPLAY_MESSAGES;
  EXPECT_EQ(draw(), std::make_pair(0, 0));
  EXPECT_EQ(input_line_now.display, DISPLAY_MESSAGES);
  // On MESSAGES CANCEL belongs to the note editor even with text on the line.
  EXPECT_EQ(filter_input_line_key(KCANCEL), KCANCEL);
  EXPECT_EQ(input_line_length, 2);
}

TEST_F(InputPane, SnapshotOfTheTypedLine) {
  set_line("G01 X1.5 Y-2.25 F20.");
  draw();
  const std::string path = pages_test::save_region("input_pane", pane->x, pane->y, 390, 26);
  EXPECT_FALSE(path.empty());
  EXPECT_EQ(text_at(pane, 10, 6, 6), "INPUT:");
}
