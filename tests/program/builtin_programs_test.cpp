// Built-in programs: the engraving program and the quick code's template
// program stored into program memory when they are missing (also with the
// macro option off), never twice, and the language area's slot holding the
// very same stored form of the engraving program.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "emulator/memory_images.h"
#include "emulator/resources.h"
#include "program/builtin_programs.h"
#include "program/detokenizer.h"
#include "program/directory.h"
#include "program/tokenizer.h"
#include "program/program_loader.h"
#include "program_store_support.h"
#include "screen/languages.h"

namespace {

class BuiltinPrograms : public ::testing::Test {
 protected:
  void SetUp() override {
    empty_program_store();
    clear_program_memory();
    std::memset(flash_image, 0xFF, flash_image_size);
    ASSERT_EQ(load_languages_from("no-such-folder"), 0);
    locate_language_list();
    clear_alarms();
    // The LATHE has no engraving program (no G47, no program 9876).
    if (!is_mill) GTEST_SKIP() << "MILL only";
  }

  // Bytes of the program at offset up to and with its terminator.
  static std::string stored(const uint8_t* at) {
    size_t n = 0;
    while (at[n] == '@') n += at[n + 1];
    return std::string(reinterpret_cast<const char*>(at), n + 2);
  }
};

// The LATHE stores the quick code's template program and the four parts
// loader programs that the RUN MODE screen calls, each once, and no
// engraving program.
TEST(BuiltinProgramsLathe, TheTemplateAndTheFourLoaderProgramsAreStored) {
  if (is_mill) GTEST_SKIP() << "LATHE only";
  empty_program_store();
  clear_program_memory();
  const int16_t count = program_count;
  EXPECT_EQ(load_builtin_programs(), 1 + loader_program_count);
  EXPECT_EQ(program_count, count + 1 + loader_program_count);
  for (int32_t number : {9997, 9711, 9712, 9713, 9714}) EXPECT_GT(find_program(number), 0) << number;
  EXPECT_LT(find_program(9876), 0);
  EXPECT_EQ(load_builtin_programs(), 0);
  // One deleted comes back alone with the next load.
  ASSERT_EQ(delete_program_text(find_program_offset(9713)), 0);
  remove_program_entry(9713);
  EXPECT_LT(find_program(9713), 0);
  EXPECT_EQ(load_builtin_programs(), 1);
  EXPECT_GT(find_program(9713), 0);
}

// A stored loader program lists block for block as its text reads (blanks
// aside, which the listing lays out its own way).
TEST(BuiltinProgramsLathe, EachLoaderProgramListsAsItsText) {
  if (is_mill) GTEST_SKIP() << "LATHE only";
  empty_program_store();
  clear_program_memory();
  ASSERT_EQ(load_builtin_programs(), 1 + loader_program_count);
  const auto squeeze = [](std::string t) {
    std::erase(t, ' ');
    while (!t.empty() && t.back() == ';') t.pop_back();
    return t;
  };
  for (int16_t i = 1; i <= loader_program_count; ++i) {
    uint32_t size = 0;
    const char* text = builtin_program_text(i, &size);
    ASSERT_NE(text, nullptr);
    std::vector<std::string> lines;
    std::string line;
    for (uint32_t at = 0; at <= size; ++at) {
      if (at < size && text[at] != '\n' && text[at] != 0) {
        line += text[at];
        continue;
      }
      line = squeeze(line);
      if (!line.empty() && line[0] != '%') lines.push_back(line);
      line.clear();
      if (at < size && text[at] == 0) break;
    }
    ASSERT_GT(lines.size(), 10u);
    const int32_t number = 9710 + i;
    SCOPED_TRACE(number);
    int32_t offset = find_program_offset(number);
    ASSERT_GE(offset, 0);
    for (const std::string& expected : lines) {
      const int32_t next = block_to_text(offset, 29, 0);
      ASSERT_NE(next, offset) << expected;
      EXPECT_EQ(squeeze(reinterpret_cast<const char*>(block_line_buffer)), expected);
      offset = next;
    }
    EXPECT_EQ(block_to_text(offset, 29, 0), offset);  // the program's end
  }
}

// The LATHE's language area reads resources 2000, 2002 and 2003 only: the
// list marker follows the end marker at once, the English block follows it,
// and no engraving slot is found there, so preparing one writes nothing.
TEST(BuiltinProgramsLathe, LanguageAreaHasNoEngravingSlot) {
  if (is_mill) GTEST_SKIP() << "LATHE only";
  std::memset(flash_image, 0xFF, flash_image_size);
  ASSERT_EQ(load_languages_from("no-such-folder"), 0);
  EXPECT_EQ(std::memcmp(flash_image, "__T__END", 8), 0);
  EXPECT_EQ(std::memcmp(flash_image + 20, "__T__FLS", 8), 0);
  EXPECT_EQ(std::memcmp(flash_image + 40 + lang_marker_offset, "__T__", 5), 0);  // the English block
  locate_language_list();
  EXPECT_EQ(builtin_engraving_program, nullptr);
  EXPECT_EQ(language_list_start, flash_image + 29);  // just behind the marker's ending NUL
  const std::string before(reinterpret_cast<const char*>(flash_image), 4096);
  EXPECT_EQ(prepare_engraving_slot(), -1);
  EXPECT_TRUE(std::string(reinterpret_cast<const char*>(flash_image), 4096) == before);
  EXPECT_EQ(builtin_engraving_offset(), -1);
}

TEST_F(BuiltinPrograms, FirstLoadStoresO09876OnceAsAnOrdinaryProgram) {
  const int16_t before = program_count;
  // O09876, the template program O09997 and the probing macros
  EXPECT_EQ(load_builtin_programs(), 2 + probe_macro_count);
  const int16_t index = find_program(9876);
  ASSERT_GT(index, 0);
  EXPECT_GT(find_program(9997), 0);
  EXPECT_EQ(program_count, before + 2 + probe_macro_count);
  // The current program, not the built-in one, is the program stored last,
  // and the editor starts on it.
  EXPECT_NE(current_program, index);
  EXPECT_EQ(tail_program, current_program);
  EXPECT_EQ(edit_position, program_offsets[current_program]);
  EXPECT_EQ(alarm_count, 0);
  EXPECT_EQ(load_builtin_programs(), 0);  // present: nothing stored again
  EXPECT_EQ(program_count, before + 2 + probe_macro_count);
  char comment[40];
  get_program_comment(comment, program_offsets[index]);
  EXPECT_STREQ(comment, "(ENGRAVING)");
}

TEST_F(BuiltinPrograms, MacroSyntaxIsAcceptedWithTheMacroOptionOff) {
  set_macro_option(false);
  EXPECT_EQ(load_builtin_programs(), 2 + probe_macro_count);
  EXPECT_EQ(get_parameter(common_switch_1_slot_for_tests), 0);  // the option is given back
  set_macro_option(true);
  EXPECT_EQ(prepare_engraving_slot(), 0);
  EXPECT_TRUE(stored(builtin_engraving_program) == stored(program_memory + find_program_offset(9876)));
}

TEST_F(BuiltinPrograms, LanguageAreaSlotHoldsTheSameStoredProgram) {
  ASSERT_EQ(load_builtin_programs(), 2 + probe_macro_count);
  ASSERT_EQ(prepare_engraving_slot(), 0);
  ASSERT_EQ(builtin_engraving_program, flash_image + 20);
  const std::string slot = stored(builtin_engraving_program);
  EXPECT_TRUE(slot == stored(program_memory + find_program_offset(9876)));
  EXPECT_LT(slot.size(), engraving_slot_size);
  // The blocks behind the slot stay where the loader put them.
  EXPECT_EQ(std::memcmp(flash_image + 20 + engraving_slot_size, "__T__FLS", 8), 0);
}

TEST_F(BuiltinPrograms, CopyForTheCallLiesAboveTheProgramsAndIsCheckedWhole) {
  ASSERT_EQ(prepare_engraving_slot(), 0);
  const int32_t at = builtin_engraving_offset();
  ASSERT_GT(at, memory_used_end);
  EXPECT_TRUE(stored(program_memory + at) == stored(builtin_engraving_program));
  EXPECT_TRUE(builtin_engraving_copy_intact(at));
  program_memory[at + 3] ^= 1;  // something wrote into the copy
  EXPECT_FALSE(builtin_engraving_copy_intact(at));
  memory_used_end = at + 2;  // program memory grew into it
  EXPECT_FALSE(builtin_engraving_copy_intact(builtin_engraving_offset()));
}

TEST_F(BuiltinPrograms, ProgramThatDoesNotFitLeavesMemoryAsItWas) {
  const int32_t end = memory_used_end;
  const int16_t count = program_count;
  program_memory_size = end + 300;
  EXPECT_EQ(load_builtin_programs(), -1);
  EXPECT_EQ(memory_used_end, end);
  EXPECT_EQ(program_count, count);
  EXPECT_LT(find_program(9876), 0);
}

}  // namespace
