// G47 engraving: the text a G47 block makes (one character by P, the block's
// comment, a serial number from #599), its refusals, the strokes the built-in
// program O09876 queues for "A", and the same strokes from the language
// area's copy when the program is not in memory.
#include "calls_support.h"

#include <cstring>
#include <string>
#include <vector>

#include "emulator/memory_images.h"
#include "emulator/resources.h"
#include "executive/alarm_numbers.h"
#include "interpreter/dprnt.h"
#include "interpreter/macro_variables.h"
#include "interpreter/nonmodal_dispatch.h"
#include "interpreter/subprogram_calls.h"
#include "program/builtin_programs.h"
#include "program/directory.h"
#include "screen/languages.h"

namespace {

struct Engraving : calls_test {
  void SetUp() override {
    calls_test::SetUp();
    // G47 and the engraving program O09876 are the MILL's.
    if (!is_mill) GTEST_SKIP() << "MILL only";
    uint32_t size = 0;
    const char* text = builtin_program_text(0, &size);
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(store_builtin_program(text, size), 1);
  }

  // Runs program O00001 made of the given blocks until its read-ahead stops.
  static std::vector<motion_block_rec> run_program(const std::string& blocks) {
    load("%\nO00001\n" + blocks + "\n%\n");
    start(1);
    std::vector<motion_block_rec> trace;
    step(4000, &trace);
    return trace;
  }

  // The labels of engrave_text up to its 0.
  static std::vector<int> labels() {
    std::vector<int> out;
    for (int i = 0; i < engrave_text_size && engrave_text[i] != 0; ++i) out.push_back(engrave_text[i]);
    return out;
  }

  // The labels a text engraves: the lead-in, code - 32 of each character (a blank 126), the end mark.
  static std::vector<int> labels_of(const std::string& text) {
    std::vector<int> out{125};
    for (char c : text) out.push_back(c == ' ' ? 126 : c - 32);
    out.push_back(127);
    return out;
  }

  static float variable(int32_t n) {
    float v = 0;
    read_macro_variable(n, &v);
    return v;
  }
};

// Parses and interprets one G47 block as the read-ahead would, without
// running the engraving program it calls.
struct EngravingText : Engraving {
  void interpret(const std::string& block) {
    reset_nonmodal_dispatch_words();
    reset_subprogram_call_words();
    reset_motion_queue();
    pending_stop_code = 0;
    alarm_count = 0;
    ASSERT_EQ(run(block), 0) << block;
  }
};

TEST_F(EngravingText, TextOfPAndOfTheComment) {
  struct row {
    const char* block;
    std::vector<int> labels;
  };
  const row rows[] = {
      {"G47 P65", labels_of("A")},
      {"G47 P32", labels_of(" ")},
      {"G47 P126", labels_of("~")},
      {"G47 P0 (AB 1)", labels_of("AB 1")},
      {"G47 P0 (a/b)", labels_of("a/b")},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.block);
    interpret(r.block);
    EXPECT_EQ(labels(), r.labels);
    EXPECT_EQ(engrave_active, 1);
    EXPECT_EQ(pending_stop_code, 0);
  }
}

TEST_F(EngravingText, SerialNumberFillsTheHashRunAndCountsOn) {
  struct row {
    const char* block;
    float before;
    std::string text;
    float after;
  };
  const row rows[] = {
      {"G47 P1 (SN####)", 12.0f, "SN0012", 13.0f},
      {"G47 P1 (SN##)", 123456.0f, "SN123456", 123457.0f},
      {"G47 P1 (#-##X)", 7.0f, "7-##X", 8.0f},
      {"G47 P1 (A###B)", -5.0f, "A0-5B", -4.0f},  // "%ld" of -5, padded on the left
      {"G47 P1 (##)", MACRO_VACANT, "00", 1.0f},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.block);
    write_macro_variable(599, r.before);
    interpret(r.block);
    EXPECT_EQ(labels(), labels_of(r.text));
    EXPECT_EQ(variable(599), r.after);
  }
}

TEST_F(EngravingText, LongNumberMovesTheRestOfTheTextWithinTheBuffer) {
  // A long comment, its one '#' replaced by eight digits (the widest whole
  // number a float holds exactly): everything stays inside engrave_text,
  // which ends with the end mark and a 0.
  const std::string comment = std::string(72, 'W') + "#" + "TAIL";
  write_macro_variable(599, 12345678.0f);
  interpret("G47 P1 (" + comment + ")");
  EXPECT_EQ(labels(), labels_of(std::string(72, 'W') + "12345678TAIL"));
  EXPECT_EQ(variable(599), 12345679.0f);
}

TEST_F(EngravingText, CommentWithoutHashSetsTheSerialNumberAndEngravesNothing) {
  write_macro_variable(599, 3.0f);
  interpret("G47 P1 (250)");
  EXPECT_EQ(variable(599), 250.0f);
  EXPECT_EQ(engrave_text[0], 0);
  EXPECT_EQ(pending_stop_code, 0);
}

TEST_F(EngravingText, RefusalsAndTheirAlarms) {
  struct row {
    const char* block;
    float serial;
    int16_t posted;   // alarm posted at once, 0 none
    int16_t pending;  // pending_stop_code after the block
  };
  const row rows[] = {
      {"G47 P2", 0.0f, ALARM_INVALID_P_CODE_IN_CALL, 0},
      {"G47 P31", 0.0f, ALARM_INVALID_P_CODE_IN_CALL, 0},
      {"G47 P127", 0.0f, ALARM_INVALID_P_CODE_IN_CALL, 0},
      {"G47 P0", 0.0f, ALARM_MISSING_PARENTHESIS, 0},
      {"G47 (ABC)", 0.0f, 0, ALARM_NO_P_CODE},
      {"G47 P1 (SN##)", 2.0e9f, 0, ALARM_RANGE_ERROR},
      {"G47 P1 (NUMBER)", 0.0f, 0, ALARM_RANGE_ERROR},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.block);
    write_macro_variable(599, r.serial);
    interpret(r.block);
    if (r.posted) {
      EXPECT_TRUE(alarm_posted(r.posted));
    }
    EXPECT_EQ(pending_stop_code, r.pending);
    if (r.posted || r.pending == ALARM_RANGE_ERROR) {
      EXPECT_EQ(engrave_active, 0);
    }
    EXPECT_EQ(variable(599), r.serial);
  }
}

// The strokes of "A" worked out by hand: J0.6 makes one grid unit 0.1 in,
// so from X1. Y1. the legs run (1.0, 1.0) - (1.2, 1.6) - (1.4, 1.0) and the
// bar (1.1, 1.3) - (1.3, 1.3), each plunged to Z-0.01 from R0.1.
const std::vector<std::vector<int32_t>> a_strokes = {
    // X, Y, Z of each move's end, in 0.0001 in
    {10000, 10000, 1000},   // lead-in: up to R at the start (X and Y unchanged)
    {10000, 10000, 1000},   // rapid to the first leg's start
    {10000, 10000, -100},   // plunge
    {12000, 16000, -100},   // up the left leg
    {14000, 10000, -100},   // down the right leg
    {14000, 10000, 1000},   // retract
    {11000, 13000, 1000},   // rapid to the bar
    {11000, 13000, -100},   // plunge
    {13000, 13000, -100},   // the bar
    {13000, 13000, 1000},   // retract
    {13000, 13000, 1000},   // the end: at R
};

// X, Y, Z after each move of a trace (an axis the move leaves keeps its value).
std::vector<std::vector<int32_t>> end_points(const std::vector<motion_block_rec>& trace) {
  std::vector<std::vector<int32_t>> out;
  std::vector<int32_t> at{0, 0, 0};
  for (const motion_block_rec& r : calls_test::moves(trace)) {
    for (int16_t a : {AXIS_X, AXIS_Y, AXIS_Z})
      if (r.kind[a] > 0) at[a] = r.target[a];
    out.push_back(at);
  }
  return out;
}

TEST_F(Engraving, P65QueuesTheStrokesOfTheLetterA) {
  const auto trace = run_program("G00 X1. Y1. Z0.5\nG47 P65 X1. Y1. J0.6 R0.1 Z-0.01 F10. E5.\nM30");
  EXPECT_EQ(pending_stop_code, STOP_NORMAL);
  EXPECT_EQ(engrave_active, 0);
  EXPECT_EQ(call_stack_depth, 0);
  auto points = end_points(trace);
  ASSERT_FALSE(points.empty());
  points.erase(points.begin());  // the G00 before the G47
  EXPECT_EQ(points, a_strokes);
}

TEST_F(Engraving, WithoutTheProgramInMemoryTheLanguageAreaCopyQueuesTheSameStrokes) {
  ASSERT_EQ(load_languages_from("no-such-folder"), 0);
  locate_language_list();
  ASSERT_EQ(prepare_engraving_slot(), 0);
  ASSERT_GE(builtin_engraving_offset(), 0);
  remove_program_entry(engraving_program_number);
  ASSERT_LT(find_program(engraving_program_number), 0);
  const auto trace = run_program("G00 X1. Y1. Z0.5\nG47 P65 X1. Y1. J0.6 R0.1 Z-0.01 F10. E5.\nM30");
  EXPECT_EQ(pending_stop_code, STOP_NORMAL);
  EXPECT_EQ(dynamic_program_in_use, 0);
  auto points = end_points(trace);
  ASSERT_FALSE(points.empty());
  points.erase(points.begin());
  EXPECT_EQ(points, a_strokes);
}

TEST_F(Engraving, WithNeitherCopyTheCallStopsWith314) {
  std::memset(flash_image, 0, 64);
  builtin_engraving_program = nullptr;
  remove_program_entry(engraving_program_number);
  run_program("G47 P65\nM30");
  EXPECT_EQ(pending_stop_code, ALARM_SUBPROGRAM_NOT_IN_MEMORY);
  EXPECT_EQ(engrave_active, 0);
}

}  // namespace
