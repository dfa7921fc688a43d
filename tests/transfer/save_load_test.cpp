// The SAVE AND LOAD popup against the host's own file-server thread: the
// backup set written in its order, a restore from the highlighted file that
// brings back every table, check word and program, the refusals, a missing
// file that does not stop the set, and names that would leave the drive
// folder. Suite names start with "Host" (run under ThreadSanitizer).
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "../program/program_store_support.h"
#include "host_file_layer.h"
#include "emulator/keys.h"
#include "executive/setting_numbers.h"
#include "executive/stored_tables.h"
#include "executive/switch_bits.h"
#include "interpreter/macro_variables.h"
#include "offsets/offset_tables.h"
#include "program/program_loader.h"
#include "screen/popups.h"
#include "screen/status_bar.h"
#include "transfer/device_manager.h"
#include "transfer/disk_transfer.h"

#include "program_lines_source.h"

namespace {

namespace fsys = std::filesystem;

using program_lines::line_source;
using program_lines::source_lines;

// Popup item values.
constexpr int16_t item_save_offsets = 0, item_save_program = 5, item_save_all = 8;
constexpr int16_t item_load_offsets = 9, item_load_program = 13, item_load_all = 15;

struct HostSaveLoad : host_file_layer_test {
  decltype(file_transfer_state.destination_device) saved_destination{};
  void SetUp() override {
    host_file_layer_test::SetUp();
    empty_program_store();
    exec_core_test::parameter(209, CS2_FLOPPY_ENABLE);
    fsys::create_directories(root / "harddrive");
    saved_destination = file_transfer_state.destination_device;
    current_device = DEVICE_HARD_DRIVE;
    device_lists[DEVICE_HARD_DRIVE] = device_list_rec{};
    file_transfer_state.destination_device = DEVICE_HARD_DRIVE;
    file_transfer_state.destination_directory[0] = 0;
    file_transfer_state.source_directory[0] = 0;
  }
  void TearDown() override {
    file_transfer_state.destination_device = saved_destination;
    current_device = DEVICE_MEMORY;
    clear_key_queue();
    host_file_layer_test::TearDown();
  }
  static void type(const std::string& text) {
    clear_input_line();
    std::memcpy(input_line, text.data(), text.size());
    input_line_length = int16_t(text.size());
  }
  static std::string message() { return message_line_text; }
  fsys::path hard(const std::string& name) { return root / "harddrive" / name; }
  std::vector<std::string> hard_names() {
    std::vector<std::string> names;
    for (auto& e : fsys::directory_iterator(root / "harddrive")) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Puts the cursor of the hard-drive listing on the row named name.
  static void highlight(const std::string& name) {
    device_list_rec& list = device_lists[DEVICE_HARD_DRIVE];
    ASSERT_GT(read_device_listing(DEVICE_HARD_DRIVE, &list, device_page_rows, 0), 0);
    for (int16_t r = 0; r < device_page_rows; ++r)
      if (name == list.rows[r].name) {
        list.cursor_row = r;
        return;
      }
    FAIL() << name << " is not listed";
  }
  // Every program written as one file (removed again): its text.
  std::string all_programs_text(const std::string& name) {
    type(name);
    program_list_rows = program_count;
    selected_program = program_count;
    EXPECT_EQ(write_programs_to_disk(0), -1);
    const std::string text = fs_test::read_file(hard(name));
    fsys::remove(hard(name));
    return text;
  }
  // A load item: the program of number 0 that an emptied memory holds is
  // in the file too, so the loader asks; every program is replaced.
  static int16_t load_item(int16_t item) {
    post_key('A', 0);
    const int16_t r = run_save_load_item(item);
    clear_key_queue();
    return r;
  }
  static void load_lines(const std::vector<std::string>& lines) { program_lines::load_lines(lines); }
};

// The battery-backed tables the set carries and their check words; the
// program directory and memory, the alarm and key histories and the
// transfer record (which a load moves) are compared on their own.
std::vector<uint8_t> stored_tables() {
  struct region {
    uint32_t from, to;
  };
  const region regions[] = {
      {bbu::check_words, bbu::check_words_end},
      {bbu::settings, bbu::parameters_end},
      {bbu::alarm_history_end, bbu::file_transfer_state},
      {bbu::device_manager_tables_end, bbu::program_memory},
  };
  std::vector<uint8_t> out;
  for (const region& r : regions) {
    // The program directory block lies between the check words and the settings.
    out.insert(out.end(), bbu_image + r.from, bbu_image + r.to);
  }
  return out;
}

// Program numbers in directory order (the program of number 0 left out).
std::vector<int32_t> program_list() {
  std::vector<int32_t> out;
  for (int16_t i = 1; i < program_count; ++i)
    if (program_numbers[i] != 0) out.push_back(program_numbers[i]);
  return out;
}

TEST_F(HostSaveLoad, SaveAllWritesTheSevenFilesInOrder) {
  load_lines({"%\n", "O00012\n", "G00 X1.\n", "M30\n", "%\n"});
  type("BAK");
  EXPECT_EQ(run_save_load_item(item_save_all), 0);
  // The LATHE has no tool-management file: five tables and the programs.
  const std::vector<std::string> order =
      is_mill ? std::vector<std::string>{"BAK.OFS", "BAK.VAR", "BAK.SET", "BAK.PAR", "BAK.WQF", "BAK.HIS", "BAK.PGM"}
              : std::vector<std::string>{"BAK.OFS", "BAK.VAR", "BAK.SET", "BAK.PAR", "BAK.HIS", "BAK.PGM"};
  std::vector<std::string> sorted = order;
  std::sort(sorted.begin(), sorted.end());
  ASSERT_EQ(hard_names(), sorted);
  for (size_t i = 1; i < order.size(); ++i)
    EXPECT_LE(fsys::last_write_time(hard(order[i - 1])), fsys::last_write_time(hard(order[i]))) << order[i];
  EXPECT_NE(fs_test::read_file(hard("BAK.PGM")).find("O00012"), std::string::npos);
  EXPECT_NE(fs_test::read_file(hard("BAK.HIS")).find("Alarm History for Machine:"), std::string::npos);
  // The page was read again after the save: the new files are listed.
  EXPECT_EQ(device_lists[DEVICE_HARD_DRIVE].entry_count, int16_t(order.size() + 1));  // ".." and the files
}

TEST_F(HostSaveLoad, LoadAllFromTheHighlightedSetFileRestoresEverything) {
  int16_t highest = 0;
  for (int16_t n : parameter_numbers) highest = n > highest ? n : highest;
  highest_parameter_number = highest;
  for (int16_t t = 0; t < 20; ++t) tool_offset_table[0][t] = 1000 + 17 * t;
  ASSERT_EQ(write_macro_variable(100, 12.5f), 0);
  exec_core_test::setting(SETTING_ADD_SPACES_RS232_OUT, 1);
  exec_core_test::parameter(222, 8123);
  // The LATHE reads a tool-management text without applying it.
  if constexpr (is_mill) bbu_array<int16_t>(bbu::tool_group_ids)[0] = 1001;
  renew_all_check_words();
  load_lines({"%\n", "O00012 (FIRST)\n", "G01 X1. Y2. F20.\n", "M30\n", "O00345\n", "G00 Z1.\n", "M99\n", "%\n"});
  type("BAK");
  run_save_load_item(item_save_all);
  const size_t set_files = is_mill ? 7u : 6u;
  ASSERT_EQ(hard_names().size(), set_files);
  const std::vector<uint8_t> tables = stored_tables();
  const std::vector<int32_t> programs = program_list();
  ASSERT_EQ(programs, (std::vector<int32_t>{12, 345}));
  const std::string program_text = all_programs_text("BEFORE.NC");

  // Every table changed, the programs erased.
  for (int16_t t = 0; t < 20; ++t) tool_offset_table[0][t] = 0;
  write_macro_variable(100, 0.0f);
  exec_core_test::setting(SETTING_ADD_SPACES_RS232_OUT, 0);
  exec_core_test::parameter(222, 8999);
  // The LATHE reads a tool-management text without applying it.
  if constexpr (is_mill) bbu_array<int16_t>(bbu::tool_group_ids)[0] = 0;
  renew_all_check_words();
  clear_program_memory();
  ASSERT_NE(stored_tables(), tables);
  ASSERT_TRUE(program_list().empty());

  highlight("BAK.SET");
  clear_input_line();
  clear_alarms();
  EXPECT_EQ(load_item(item_load_all), 0);
  EXPECT_EQ(alarm_count, 0) << alarm_list[0];
  EXPECT_EQ(stored_tables(), tables);
  EXPECT_EQ(program_list(), programs);
  EXPECT_EQ(hard_names().size(), set_files);  // a load writes nothing (and the LATHE looks for no .WQF)
  EXPECT_EQ(all_programs_text("AFTER.NC"), program_text);
}

TEST_F(HostSaveLoad, RefusalsShowTheirMessageAndWriteNothing) {
  struct row {
    const char* what;
    int16_t item;
    const char* typed;
    const char* shown;
  };
  const std::string long_name(125, 'N');
  const row rows[] = {
      {"Save All without a name", item_save_all, "", "FILE NAME REQ"},
      {"Save Program without a name", item_save_program, "", "FILE NAME REQ"},
      {"Load Program without a name", item_load_program, "", "FILE NAME REQ"},
      {"Save Offsets without a name", item_save_offsets, "", "FILE NAME REQ"},
      {"a name leaving the folder", item_save_all, "../OUT", "FILE NAME INVALID"},
      {"a name with a path", item_save_program, "A\\B", "FILE NAME INVALID"},
      {"a hidden name", item_save_offsets, ".BAK", "FILE NAME INVALID"},
      {"a name too long for its extension", item_save_all, long_name.c_str(), "FILE NAME INVALID"},
      {"a loaded name leaving the folder", item_load_offsets, "../BAK.OFS", "FILE NAME INVALID"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    type(r.typed);
    show_message("", 0);
    EXPECT_EQ(run_save_load_item(r.item), 0);
    EXPECT_EQ(message(), r.shown);
  }
  EXPECT_TRUE(hard_names().empty());
  EXPECT_FALSE(fsys::exists(root / "OUT.OFS"));
}

TEST_F(HostSaveLoad, LoadAllGoesOnAfterAMissingFile) {
  load_lines({"%\n", "O00012\n", "G00 X1.\n", "M30\n", "%\n"});
  type("BAK");
  run_save_load_item(item_save_all);
  fsys::remove(hard("BAK.VAR"));
  clear_program_memory();
  clear_alarms();
  type("BAK");
  load_item(item_load_all);
  // The missing file raised its disk alarm; the programs after it still came back.
  EXPECT_GT(alarm_count, 0);
  EXPECT_EQ(program_list().size(), 1u);
}

TEST_F(HostSaveLoad, LoadAllNameCutByBoardVersion) {
  // Long names drop a three-letter extension only; a typed base stays whole.
  struct row {
    const char* typed;
    bool restores;
  };
  const row rows[] = {{"BAK.SET", true}, {"BAK", true}, {"BAK.SE", false}};
  load_lines({"%\n", "O00012\n", "G00 X1.\n", "M30\n", "%\n"});
  type("BAK");
  run_save_load_item(item_save_all);
  for (const row& r : rows) {
    SCOPED_TRACE(r.typed);
    clear_program_memory();
    type(r.typed);
    load_item(item_load_all);
    EXPECT_EQ(program_list().size(), r.restores ? 1u : 0u);
  }
}

TEST_F(HostSaveLoad, PopupHasItsSixteenItemsAndLoadsTakeTheHighlightedFile) {
  open_save_and_load_popup();
  ASSERT_EQ(get_popup_depth(), 1);
  const popup_items_rec* area = get_popup_items();
  EXPECT_STREQ(area->title, "SAVE AND LOAD");
  // The LATHE's menu lacks the tool-management items (codes 6 and 14) and keeps the other codes.
  const int16_t last = is_mill ? 15 : 13;
  EXPECT_EQ(area->count, last + 1);
  EXPECT_EQ(area->x, 180);
  EXPECT_EQ(area->y, 55);
  EXPECT_EQ(area->width, 360);
  EXPECT_STREQ(area->items[is_mill ? 8 : 7].text, "Save All - Back Up");
  EXPECT_STREQ(area->items[last].help,
               "Either navigate to one of the files with backed up data or enter the filename omitting the .xxx in the end.");
  if constexpr (is_lathe) {
    const int16_t codes[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 15};
    for (int16_t i = 0; i <= last; ++i) {
      EXPECT_EQ(area->items[i].id, codes[i]) << i;
      EXPECT_EQ(std::string(area->items[i].text).find("WQF"), std::string::npos) << i;
    }
    EXPECT_STREQ(area->items[6].text, "Save Key History");
    EXPECT_STREQ(area->items[6].help, "Enter filename and press WRITE");
  }
  close_all_popups(0);

  load_lines({"%\n", "O00077\n", "G00 X1.\n", "M30\n", "%\n"});
  type("ONE");
  run_save_load_item(item_save_program);
  ASSERT_TRUE(fsys::exists(hard("ONE.PGM")));
  clear_program_memory();
  highlight("ONE.PGM");
  clear_input_line();
  load_item(item_load_program);
  EXPECT_EQ(program_list().size(), 1u);
  EXPECT_EQ(file_transfer_state.source_device, DEVICE_HARD_DRIVE);
}

}  // namespace
