// The AUTOSV save and reload around a software update, against the host's
// own file-server thread: the names by board version, upper-case files read
// back under lower-case names, a floppy source that brings the tables but not
// the programs, the alarm history saved and never read back, the load state
// cleared, and "Err" only in the row of a file that failed. Suite names start
// with "Host" (run under ThreadSanitizer).
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "../program/program_store_support.h"
#include "../support/fake_file_server.h"
#include "file_client_support.h"
#include "host_file_layer.h"
#include "emulator/keys.h"
#include "executive/setting_numbers.h"
#include "executive/stored_tables.h"
#include "executive/switch_bits.h"
#include "interpreter/macro_variables.h"
#include "offsets/offset_tables.h"
#include "program/program_loader.h"
#include "screen/frame_buffer_driver.h"
#include "screen/graphics_driver.h"
#include "screen/status_bar.h"
#include "transfer/boot_info.h"
#include "transfer/device_manager.h"
#include "transfer/disk_transfer.h"
#include "transfer/software_update.h"

#include "program_lines_source.h"

namespace {

namespace fsys = std::filesystem;

using program_lines::line_source;
using program_lines::source_lines;

const char* folder_of(int16_t device) {
  switch (device) {
    case DEVICE_FLOPPY: return "floppy";
    case DEVICE_USB: return "usb";
    default: return "harddrive";
  }
}

struct HostAutosave : host_file_layer_test {
  decltype(file_transfer_state.destination_device) saved_destination{};
  void SetUp() override {
    host_file_layer_test::SetUp();
    init_graphics(1);
    empty_program_store();
    exec_core_test::parameter(209, CS2_FLOPPY_ENABLE);
    for (const char* folder : {"floppy", "harddrive", "usb"}) fsys::create_directories(root / folder);
    saved_destination = file_transfer_state.destination_device;
    clear_key_queue();
  }
  void TearDown() override {
    file_transfer_state.destination_device = saved_destination;
    updater_active = 0;
    clear_key_queue();
    host_file_layer_test::TearDown();
  }
  std::vector<std::string> names_in(int16_t device) {
    std::vector<std::string> names;
    for (auto& e : fsys::directory_iterator(root / folder_of(device))) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  static void load_lines(const std::vector<std::string>& lines) { program_lines::load_lines(lines); }
  // Tables with values, two programs, then the set saved as the updater does
  // after the source device was chosen.
  void save_set(int16_t device, const char* base) {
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
    load_lines({"%\n", "O00012 (FIRST)\n", "G01 X1. Y2. F20.\n", "M30\n", "O09001\n", "G00 Z1.\n", "M99\n", "%\n"});
    file_transfer_state.destination_device = uint8_t(device);
    file_transfer_state.destination_directory[0] = 0;
    file_transfer_state.work_directory[0] = 0;
    updater_active = 1;
    save_autosave_files(base);
    updater_active = 0;
  }
  // Every table changed and the programs erased, as the initialisation does.
  static void scramble() {
    for (int16_t t = 0; t < 20; ++t) tool_offset_table[0][t] = 0;
    write_macro_variable(100, 0.0f);
    exec_core_test::setting(SETTING_ADD_SPACES_RS232_OUT, 0);
    exec_core_test::parameter(222, 8999);
    // The LATHE reads a tool-management text without applying it.
    if constexpr (is_mill) bbu_array<int16_t>(bbu::tool_group_ids)[0] = 0;
    renew_all_check_words();
    clear_program_memory();
  }
  // The record as the restart after a load into the flash image leaves it.
  static void restarted_after_load(int16_t source) {
    boot_info_rec* info = get_boot_info();
    info->active_image = 1;
    info->image1_source = source;
    info->image1_load_state = update_loading;
    clear_screen_text_map();
  }
  // The screen line that shows name, or "" when none does.
  static std::string row_of(const std::string& name) {
    static char text[54 * 130];
    dump_screen_text(text, sizeof text);
    std::string all(text);
    size_t at = all.find(name + " ");
    if (at == std::string::npos) return "";
    const size_t start = all.rfind('\n', at) + 1;
    return all.substr(start, all.find('\n', at) - start);
  }
};

// The battery-backed tables the set carries with their check words (the
// program directory's only with programs).
std::vector<uint8_t> stored_tables(bool with_programs = true) {
  struct region {
    uint32_t from, to;
  };
  const uint32_t directory_word_end = bbu::directory_check_word + (with_programs ? 0 : 2);
  const region regions[] = {
      {bbu::check_words, bbu::directory_check_word},
      {directory_word_end, bbu::check_words_end},
      {bbu::settings, bbu::parameters_end},
      {bbu::alarm_history_end, bbu::file_transfer_state},
      {bbu::device_manager_tables_end, bbu::program_memory},
  };
  std::vector<uint8_t> out;
  for (const region& r : regions) out.insert(out.end(), bbu_image + r.from, bbu_image + r.to);
  return out;
}

std::vector<int32_t> program_list() {
  std::vector<int32_t> out;
  for (int16_t i = 1; i < program_count; ++i)
    if (program_numbers[i] != 0) out.push_back(program_numbers[i]);
  return out;
}

const char* const extensions[] = {".HIS", ".OFS", ".PAL", ".PAR", ".PGM", ".SET", ".VAR", ".WQF"};
// The LATHE has no tool-management (WQF) or pallet (PAL) file in its set.
bool in_config(const std::string& name) {
  if constexpr (is_mill) return true;
  std::string tail = name.substr(name.size() - 3);
  for (char& c : tail) c = char(std::toupper(static_cast<unsigned char>(c)));
  return tail != "WQF" && tail != "PAL";
}
std::vector<std::string> of_config(const std::vector<std::string>& names) {
  std::vector<std::string> out;
  for (const std::string& n : names)
    if (in_config(n)) out.push_back(n);
  return out;
}
constexpr size_t set_size = is_mill ? 8u : 6u;

TEST_F(HostAutosave, SavedNamesFollowTheBoardVersion) {
  struct row {
    uint8_t major;
    const char* base;
  };
  // The host's server plays a version-12 board; 8.3 names are shown against
  // a scripted board below.
  const row rows[] = {{12, "autosv"}, {10, "autosv"}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.base);
    file_board_version_major = r.major;
    clear_screen_text_map();
    save_set(DEVICE_HARD_DRIVE, r.base);
    std::vector<std::string> expected;
    for (const char* e : extensions)
      if (in_config(e)) expected.push_back(std::string(r.base) + e);
    EXPECT_EQ(names_in(DEVICE_HARD_DRIVE), expected);
    for (const std::string& name : expected) EXPECT_NE(row_of(name).find("Ok!"), std::string::npos) << name;
    // The 9xxx programs are saved with the others while the updater runs.
    EXPECT_NE(fs_test::read_file(root / "harddrive" / (std::string(r.base) + ".PGM")).find("O09001"),
              std::string::npos);
    for (auto& e : fsys::directory_iterator(root / "harddrive")) fsys::remove(e.path());
  }
}

// An empty base name counts as an error: no file is written and the window
// closes on the error text.
TEST_F(HostAutosave, AnEmptyBaseNameWritesNothing) {
  create_window(&updater_window, "SOFTWARE UPDATE", 3, 0, 0, 0, 632, 476);  // the updater's page
  draw_window(&updater_window, 1);
  save_set(DEVICE_HARD_DRIVE, "");
  EXPECT_EQ(names_in(DEVICE_HARD_DRIVE), std::vector<std::string>{});
  static char text[54 * 130];
  dump_screen_text(text, sizeof text);
  EXPECT_NE(std::string(text).find("ERRORS SAVING FILES"), std::string::npos) << text;
}

TEST_F(HostAutosave, ReloadBringsEveryTableAndProgramBack) {
  // A USB source is saved upper case and read back lower case; the server
  // finds the names whatever their case.
  struct row {
    int16_t source;
    bool programs;
    const char* first_row;  // the name shown first
  };
  const row rows[] = {
      {DEVICE_HARD_DRIVE, true, "autosv.PAR"},
      {DEVICE_USB, true, "autosv.par"},
      {DEVICE_FLOPPY, false, "autosv.par"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.source);
    save_set(r.source, "autosv");
    ASSERT_EQ(names_in(r.source).size(), set_size);
    const std::vector<uint8_t> tables = stored_tables(r.programs);
    const std::vector<int32_t> programs = program_list();
    ASSERT_EQ(programs, (std::vector<int32_t>{12, 9001}));
    scramble();
    ASSERT_NE(stored_tables(r.programs), tables);
    restarted_after_load(r.source);
    post_key('A', 0);  // the floppy prompt's key
    file_transfer_state.destination_device = DEVICE_MEMORY;
    clear_alarms();
    reload_autosave_set();
    EXPECT_EQ(alarm_count, 0) << alarm_list[0];
    EXPECT_EQ(stored_tables(r.programs), tables);
    EXPECT_EQ(program_list(), r.programs ? programs : std::vector<int32_t>{});
    EXPECT_EQ(get_update_load_state(), 0);
    EXPECT_NE(row_of(r.first_row).find("Ok!"), std::string::npos);
    // The alarm history is saved but not read back.
    EXPECT_EQ(row_of("autosv.his"), "");
    EXPECT_EQ(row_of("autosv.HIS"), "");
    EXPECT_EQ(row_of("autosv.pgm").empty() && row_of("autosv.PGM").empty(), !r.programs);
    EXPECT_EQ(names_in(r.source).size(), set_size);
    for (auto& e : fsys::directory_iterator(root / folder_of(r.source))) fsys::remove(e.path());
    clear_key_queue();
  }
}

TEST_F(HostAutosave, AMissingFileShowsErrOnlyInItsRow) {
  save_set(DEVICE_HARD_DRIVE, "autosv");
  fsys::remove(root / "harddrive" / "autosv.PAR");
  scramble();
  restarted_after_load(DEVICE_HARD_DRIVE);
  reload_autosave_set();
  EXPECT_NE(row_of("autosv.PAR").find("Err"), std::string::npos) << row_of("autosv.PAR");
  for (const char* name : {"autosv.SET", "autosv.OFS", "autosv.VAR", "autosv.WQF", "autosv.PAL", "autosv.PGM"})
    if (in_config(name)) {
      EXPECT_NE(row_of(name).find("Ok!"), std::string::npos) << name << ": " << row_of(name);
    }
  EXPECT_EQ(program_list(), (std::vector<int32_t>{12, 9001}));
  EXPECT_EQ(get_update_load_state(), 0);
}

// --- boards of version 9 and below (8.3 names), against a scripted board ---

struct AutosaveOldBoard : file_client_test {
  slow_ticker clock;
  void SetUp() override {
    file_client_test::SetUp();
    init_graphics(1);
    clear_key_queue();
    exec_core_test::parameter(209, CS2_FLOPPY_ENABLE);
  }
  void TearDown() override { clear_key_queue(); }
};

TEST_F(AutosaveOldBoard, ReloadNamesFollowTheBoardVersionAndTheSource) {
  struct row {
    uint8_t major;
    int16_t source;
    std::vector<std::string> names;  // the 8.3 name of every file opened, in order
  };
  const std::vector<std::string> upper = of_config({"AUTOSV  PAR", "AUTOSV  SET", "AUTOSV  OFS", "AUTOSV  VAR",
                                                   "AUTOSV  WQF", "AUTOSV  PAL", "AUTOSV  PGM"});
  const std::vector<std::string> lower = of_config({"AUTOSV  par", "AUTOSV  set", "AUTOSV  ofs", "AUTOSV  var",
                                                   "AUTOSV  wqf", "AUTOSV  pal", "AUTOSV  pgm"});
  const std::vector<std::string> lower_tables(lower.begin(), lower.end() - 1);
  const row rows[] = {
      {9, DEVICE_HARD_DRIVE, upper},
      {9, DEVICE_USB, upper},  // version 9 reads a USB source upper case
      {8, DEVICE_USB, lower},
      {8, DEVICE_FLOPPY, lower_tables},  // no programs from a floppy
      {8, DEVICE_HARD_DRIVE, upper},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::to_string(r.major) + " " + std::to_string(r.source));
    board(2, r.major, 0);
    boot_info_rec* info = get_boot_info();
    info->active_image = 2;
    info->image2_source = int16_t(0x100 | r.source);  // only the low byte counts
    info->image2_load_state = update_loading;
    std::vector<std::string> names;
    {
      fake_file_server fake;
      for (int i = 0; i < 12; ++i) fake.answer(0, -2);  // nothing can be opened
      post_key('A', 0);  // the floppy prompt's key
      reload_autosave_set();
      const std::string commands = fake.commands();
      for (size_t n = 0; n < commands.size(); ++n) {
        if (commands[n] != '1') continue;
        const std::vector<uint8_t> mailbox = fake.mailbox_at(n);
        names.push_back(bytes(mailbox, mbox::fixed_name, 11));
      }
    }
    EXPECT_EQ(names, r.names);
    EXPECT_EQ(info->image2_load_state, 0);
    clear_key_queue();
  }
}

}  // namespace
