// The device manager's listings: pages of a prepared folder tree read through
// the request layer from the host's file-server thread, names that may not
// join a path, directory navigation and search, the language files of a
// directory, the memory listing with its hidden O9000-O9999 range, and the
// path and name routines.
#include <regex>

#include "../support/ticker.h"
#include "../emulator/file_server_client.h"
#include "../executive/exec_core_fixture.h"
#include "../program/program_store_support.h"
#include "screen/format.h"
#include "screen/status_bar.h"
#include "transfer/device_manager.h"
#include "transfer/file_board.h"
#include "transfer/file_requests.h"

namespace {

// Lists real folders below a scratch root and compares the rows with what was written there. A
// test makes its files with put or tree, reads a page into the global list record that hd refers
// to, then moves the cursor and calls the navigation routines, which take only a device number and
// so work on that same record. They change the directory but not the rows, so a test reads a page
// again before it looks at the new folder. The later memory tests use the same kind of record,
// filled from the program store, and the name tests need neither server nor store.
struct HostDeviceListings : fs_test::FileServerTest {
  slow_ticker clock;
  device_list_rec& hd = device_lists[DEVICE_HARD_DRIVE];
  void SetUp() override {
    fs_test::FileServerTest::SetUp();
    reset_control_ram();
    exec_core_test::install_english();
    reset_abort_word.store(0);
    file_board_type = 2;
    file_board_version_major = 12;
    file_board_version_minor = 1;
    init_file_request_slots();
    flush_file_requests();  // the layer at rest, as after power-up
  }
  // The name is relative to the harddrive folder, which the server presents as C:\FILESTOR\, so
  // put("ONE.NC") is found as C:\FILESTOR\ONE.NC.
  void put(const std::string& name, const std::string& content) { fs_test::write_file(root / "harddrive" / name, content); }
  // Two folders and 30 files: 33 entries with "..".
  void tree() {
    fs_test::fsys::create_directories(root / "harddrive" / "DIRA" / "SUB");
    fs_test::fsys::create_directories(root / "harddrive" / "DIRB");
    put("DIRA/IN.NC", "IN");
    for (int i = 0; i < 30; ++i) {
      char name[16];
      // The two-digit number makes name order equal number order: after "..", DIRA and DIRB, file
      // Fnn is entry nn + 3.
      std::snprintf(name, sizeof name, "F%02d.NC", i);
      put(name, "1234");
    }
  }
  std::vector<std::string> names(int16_t rows) {
    std::vector<std::string> out;
    for (int16_t r = 0; r < rows; ++r) out.push_back(hd.rows[r].name);
    return out;
  }
  // Gives the number of rows read, or a negative result when the folder cannot be read or the
  // start lies beyond the end. The cursor row is left for the caller to set.
  int16_t page(int16_t start) {
    hd.page_start = start;
    return read_device_listing(DEVICE_HARD_DRIVE, &hd, device_page_rows, 0);
  }
  // Puts the cursor on the row named name; false when no row has it.
  bool cursor_on(const std::string& name) {
    // The comma expression stores the cursor row and then yields true. Only the rows of the page
    // last read are searched, and without a match the cursor stays where it was.
    for (int16_t r = 0; r < device_page_rows; ++r)
      if (name == hd.rows[r].name) return (hd.cursor_row = r), true;
    return false;
  }
};

TEST_F(HostDeviceListings, PagesOfTwentyThreeRowsWithCountsAndDetails) {
  tree();
  ASSERT_EQ(page(0), 23);
  EXPECT_EQ(hd.entry_count, 33);
  EXPECT_EQ(names(4), (std::vector<std::string>{"..", "DIRA", "DIRB", "F00.NC"}));
  EXPECT_EQ(hd.rows[0].is_directory, 0xFF);
  EXPECT_EQ(hd.rows[1].is_directory, 0xFF);
  EXPECT_EQ(hd.rows[3].is_directory, 0);
  EXPECT_EQ(hd.rows[3].size, 4);
  // The size is right-aligned: ten blanks and one digit make 11 columns, the separating blank plus
  // a size field of 10. The <DIR> of a folder ends in the same column, 6 blanks and 5 characters.
  EXPECT_TRUE(std::regex_match(hd.rows[3].details, std::regex(" {10}4 \\d\\d-\\d\\d-\\d{4} \\d\\d:\\d\\d")))
      << hd.rows[3].details;
  EXPECT_TRUE(std::regex_match(hd.rows[1].details, std::regex(" {6}<DIR> .*"))) << hd.rows[1].details;
  // Row 22 is entry 22, so the file number is 22 - 3 = 19. The other 33 - 23 = 10 entries make the
  // second page.
  EXPECT_STREQ(hd.rows[22].name, "F19.NC");
  ASSERT_EQ(page(23), 10);
  EXPECT_EQ(hd.entry_count, 33);
  EXPECT_STREQ(hd.rows[0].name, "F20.NC");
  EXPECT_STREQ(hd.rows[9].name, "F29.NC");
  // On the first page this row held F07.NC; a shorter page has to empty the rows after its last
  // entry, or old names would stay on show.
  EXPECT_STREQ(hd.rows[10].name, "");
  hd.cursor_row = 4;
  // Start 46 is past the 33 entries. Besides the negative result, the page start and the cursor
  // both go back to 0, so the next read begins at a valid place.
  EXPECT_EQ(page(46), -4);  // beyond the end
  EXPECT_EQ(hd.page_start, 0);
  EXPECT_EQ(hd.cursor_row, 0);
}

TEST_F(HostDeviceListings, EntryTextIsTheLongRecordInColumns) {
  put("ONE.NC", "12345");  // 5 bytes
  // The search has to come first: the entry text is taken from the file it found, and the text
  // call itself is given no name.
  ASSERT_EQ(find_first_file("C:\\FILESTOR\\ONE.NC", 0), 0);
  char text[200];
  // The sum is 66: name 38, size 10, date 10 and time 5, with a blank between each two. ONE.NC
  // therefore has 32 blanks to fill its column, one separator and 9 before the digit 5, which are
  // the 42 in the pattern.
  EXPECT_EQ(read_directory_entry_text(text, sizeof text), 38 + 1 + 10 + 1 + 10 + 1 + 5);
  EXPECT_TRUE(std::regex_match(text, std::regex("ONE\\.NC {42}5 \\d\\d-\\d\\d-\\d{4} \\d\\d:\\d\\d"))) << text;
}

TEST_F(HostDeviceListings, NamesThatMayNotJoinAPathAreLeftOut) {
  fs_test::write_file(root / "sentinel.txt", "KEEP");
  put("GOOD.NC", "G");
  put("BACK\\SLASH.NC", "B");
  put("CTL\x01.NC", "C");
  put(std::string(130, 'N'), "L");
  put(std::string(127, 'M'), "M");  // fits its row
  // With the error code passed in, a host that cannot make links does not throw; the expected rows
  // are the same with or without the two links.
  std::error_code ignored;
  fs_test::fsys::create_symlink(root / "sentinel.txt", root / "harddrive" / "OUT.NC", ignored);
  fs_test::fsys::create_directory_symlink(root, root / "harddrive" / "OUTDIR", ignored);
  ASSERT_EQ(page(0), 3);
  EXPECT_EQ(names(3), (std::vector<std::string>{"..", "GOOD.NC", std::string(127, 'M')}));
  // Names left out are missing from the count as well, so paging never reserves rows for them.
  EXPECT_EQ(hd.entry_count, 3);
  EXPECT_EQ(fs_test::read_file(root / "sentinel.txt"), "KEEP");
}

TEST_F(HostDeviceListings, EnterDirectoryGoesDownAndUp) {
  tree();
  ASSERT_GT(page(0), 0);
  ASSERT_TRUE(cursor_on("F01.NC"));
  // The result tells the cases apart: 0 for a file, 1 for going down, 2 for going up and -1 for
  // ".." with no directory left to remove.
  EXPECT_EQ(enter_directory(DEVICE_HARD_DRIVE), 0);  // a file
  ASSERT_TRUE(cursor_on("DIRA"));
  EXPECT_EQ(enter_directory(DEVICE_HARD_DRIVE), 1);
  EXPECT_STREQ(hd.directory, "DIRA\\");
  ASSERT_EQ(page(0), 3);
  EXPECT_EQ(names(3), (std::vector<std::string>{"..", "IN.NC", "SUB"}));
  ASSERT_TRUE(cursor_on("SUB"));
  EXPECT_EQ(enter_directory(DEVICE_HARD_DRIVE), 1);
  EXPECT_STREQ(hd.directory, "DIRA\\SUB\\");
  // No page was read after entering SUB, so this matches the ".." row of the DIRA page. The cursor
  // then stays on it for the two further calls, each taking one name off the path.
  ASSERT_TRUE(cursor_on(".."));
  EXPECT_EQ(enter_directory(DEVICE_HARD_DRIVE), 2);
  EXPECT_STREQ(hd.directory, "DIRA\\");
  EXPECT_EQ(enter_directory(DEVICE_HARD_DRIVE), 2);
  EXPECT_STREQ(hd.directory, "");
  EXPECT_EQ(enter_directory(DEVICE_HARD_DRIVE), -1);  // ".." at the root
}

TEST_F(HostDeviceListings, PathPast127CharactersStaysUnchanged) {
  struct {
    size_t directory;  // characters already in the directory
    size_t name;
    int16_t result;
  } table[] = {{117, 10, 1}, {118, 10, 1}};
  for (const auto& row : table) {
    // One character fewer, because the closing backslash counts in the directory length.
    std::string directory(row.directory - 1, 'D');
    directory += "\\";
    std::snprintf(hd.directory, sizeof hd.directory, "%s", directory.c_str());
    hd.rows[0] = device_list_entry_rec{};
    hd.rows[0].is_directory = 0xFF;
    std::snprintf(hd.rows[0].name, sizeof hd.rows[0].name, "%s", std::string(row.name, 'N').c_str());
    hd.cursor_row = 0;
    // Cleared on each pass, since the check below also requires that the message is absent when
    // the path fits.
    message_line_text[0] = 0;
    EXPECT_EQ(enter_directory(DEVICE_HARD_DRIVE), row.result);
    const bool fits = row.directory + row.name <= 127;
    EXPECT_EQ(std::string(hd.directory).size(), fits ? row.directory + row.name + 1 : row.directory);
    EXPECT_EQ(std::string(message_line_text) == "PATH IS TOO LONG", !fits);
  }
}

TEST_F(HostDeviceListings, OutsideNamesAreRefusedOrConfined) {
  fs_test::write_file(root / "sentinel.txt", "KEEP");
  fs_test::write_file(root / "usb" / "x", "X");
  // Rows that a board could answer: each is refused by enter_directory.
  const char* rows[] = {"..\\..\\x", "a\\..\\..\\x", "/etc", "C:\\", ".", "x\x01"};
  for (const char* name : rows) {
    hd.directory[0] = 0;
    hd.rows[0] = device_list_entry_rec{};
    hd.rows[0].is_directory = 0xFF;
    std::snprintf(hd.rows[0].name, sizeof hd.rows[0].name, "%s", name);
    hd.cursor_row = 0;
    // Going up also gives 2, so the result alone does not show a refusal; the directory that is
    // still empty does.
    EXPECT_EQ(enter_directory(DEVICE_HARD_DRIVE), 2) << name;
    EXPECT_STREQ(hd.directory, "") << name;
  }
  // A directory that would leave the root reads nothing.
  std::snprintf(hd.directory, sizeof hd.directory, "..\\..\\");
  EXPECT_EQ(page(0), -1);
  EXPECT_EQ(hd.open_error, 1);
  // Language files of a work directory leaving the root: none.
  std::snprintf(file_transfer_state.work_directory, sizeof file_transfer_state.work_directory, "..\\");
  char out[language_entry_limit][language_entry_size];
  int32_t sizes[language_entry_limit];
  // Finding nothing still gives a count of 1, with the message text as the only entry. A caller
  // cannot take a count of 1 to mean that there is a language file.
  EXPECT_EQ(list_directory_files(DEVICE_HARD_DRIVE, out, sizes, 0), 1);
  EXPECT_STREQ(out[0], "FILE NOT FOUND");
  EXPECT_EQ(fs_test::read_file(root / "sentinel.txt"), "KEEP");
}

TEST_F(HostDeviceListings, LanguageFilesOfTheWorkDirectory) {
  // Names: the configuration letter, the version digits, the code, the extension.
  const char* v = get_version_text();  // "VER M16.01X"
  // From "VER M16.01X" the indexes 4, 5, 6, 8 and 9 give "M1601"; index 7 is the point and is
  // skipped. The English file is then M1601EN.LNG.
  const std::string version = {v[4], v[5], v[6], v[8], v[9]};
  fs_test::fsys::create_directories(root / "harddrive" / "LANG");
  put("LANG/" + version + "EN.LNG", std::string(1000, 'E'));
  put("LANG/" + version + "fr.LNG", std::string(200, 'F'));
  put("LANG/" + version + "XX.LNG", "unknown code");
  put("LANG/" + std::string(1, v[4]) + "0000EN.LNG", "other version");
  put("LANG/" + version + "DE_LONG_NAME.LNG", "name too long");
  std::snprintf(file_transfer_state.work_directory, sizeof file_transfer_state.work_directory, "LANG\\");
  char out[language_entry_limit][language_entry_size];
  int32_t sizes[language_entry_limit];
  ASSERT_EQ(list_directory_files(DEVICE_HARD_DRIVE, out, sizes, 0), 2);
  // Each entry is the file name followed by one blank. The code is accepted in either case and
  // keeps the case it has on the disk, as "fr" shows below.
  EXPECT_EQ(std::string(out[0]), version + "EN.LNG ");
  EXPECT_EQ(sizes[0], 1000);
  EXPECT_EQ(std::string(out[1]), version + "fr.LNG ");
  EXPECT_EQ(sizes[1], 200);
}

TEST_F(HostDeviceListings, SearchFindsTheRowOrComesBack) {
  tree();
  hd.page_start = 0;
  hd.cursor_row = 2;
  // Case is ignored and part of the name is enough. F25.NC is entry 25 + 3 = 28, which is row 5 of
  // the page starting at 23, and the list is left standing there.
  EXPECT_EQ(search_device_listing(DEVICE_HARD_DRIVE, &hd, "f25"), -1);
  EXPECT_EQ(hd.page_start, 23);
  EXPECT_EQ(hd.cursor_row, 5);  // entry 28
  EXPECT_STREQ(hd.rows[5].name, "F25.NC");
  hd.page_start = 0;
  hd.cursor_row = 2;
  // A search without a match gives 0 and puts back both the page start and the cursor, so the
  // operator's place in the list is kept.
  EXPECT_EQ(search_device_listing(DEVICE_HARD_DRIVE, &hd, "ZZZ"), 0);
  EXPECT_STREQ(message_line_text, "NOT FOUND");
  EXPECT_EQ(hd.page_start, 0);
  EXPECT_EQ(hd.cursor_row, 2);
  EXPECT_STREQ(hd.rows[1].name, "DIRA");  // the page read again
}

TEST_F(HostDeviceListings, MissingDeviceFolderCannotBeAccessed) {
  std::snprintf(hd.directory, sizeof hd.directory, "NOSUCH\\");
  EXPECT_EQ(page(0), -1);
  EXPECT_STREQ(message_line_text, "COULD NOT ACCESS DEVICE");
  EXPECT_EQ(hd.open_error, 1);
  // The failed directory is dropped, so the next read starts from the root of the device instead
  // of failing again on the same path.
  EXPECT_STREQ(hd.directory, "");
}

// --- the memory listing ---

struct MemoryListing : exec_core_test {
  slow_ticker clock;  // for the store's waits; stops with the test
  void SetUp() override {
    exec_core_test::SetUp();
    install_english();
    // The empty store of fresh_program_store, without its ticker that would
    // outlive the test.
    set_metric(false);
    set_macro_option(true);
    program_memory_size = default_program_memory_size();
    std::memset(program_flags, 0, sizeof program_flags);
    screen_line_count = 0;
    cursor_line = 0;
    clear_input_line();
    clear_program_memory();
    directory_checked = 0;
    clear_alarms();
  }
  static std::vector<std::string> rows(int16_t n) {
    std::vector<std::string> out;
    // Six characters keep the O and its five digits and cut off whatever follows in the row; " ALL
    // " is shorter and stays whole.
    for (int16_t r = 0; r < n; ++r) out.push_back(std::string(device_lists[DEVICE_MEMORY].rows[r].name).substr(0, 6));
    return out;
  }
};

TEST_F(MemoryListing, HiddenRangeAndItsConversions) {
  // Program 10 is added last but stands before 9001 in the directory. This number order keeps the
  // hidden programs together, so a first and a last index are enough to describe them.
  for (int32_t n : {1, 2, 9001, 9002, 10}) ASSERT_EQ(add_program(n, {"G00 X1."}), 0) << n;
  // Directory: 0 MDI, 1 O00000, 2 O00001, 3 O00002, 4 O00010, 5 O09001, 6 O09002.
  struct {
    int32_t lock;
    std::vector<std::string> rows;
    int16_t listed;
    int16_t first, last;
  } table[] = {
      {1, {"..", "O00000", "O00001", "O00002", "O00010", " ALL "}, 4, 5, 6},
      {0, {"..", "O00000", "O00001", "O00002", "O00010", "O09001", "O09002", " ALL "}, 6, 0, 0},
  };
  for (const auto& row : table) {
    setting(SETTING_9XXX_PROGS_EDIT_LOCK, row.lock);
    device_lists[DEVICE_MEMORY].page_start = 0;
    // The result counts all rows, while entry_count counts programs only: with the lock on, 4
    // programs plus ".." and " ALL " make 6 rows.
    EXPECT_EQ(read_device_listing(DEVICE_MEMORY, &device_lists[DEVICE_MEMORY], device_page_rows, 0),
              int16_t(row.rows.size()));
    EXPECT_EQ(rows(int16_t(row.rows.size())), row.rows);
    EXPECT_EQ(device_lists[DEVICE_MEMORY].entry_count, row.listed);
    // 0 for both indexes means that nothing is hidden; index 0 is MDI, which is never in the
    // range.
    EXPECT_EQ(hidden_first_index, row.first);
    EXPECT_EQ(hidden_last_index, row.last);
    EXPECT_STREQ(device_lists[DEVICE_MEMORY].rows[0].details, "<DIR>");
  }
  setting(SETTING_9XXX_PROGS_EDIT_LOCK, 1);
  // The last pass above left the range visible. Listing again under the lock sets the hidden
  // indexes to 5 and 6, on which the conversions below depend.
  list_memory_programs();
  struct {
    // Rows before the hidden range equal their indexes, with ".." standing at the place of MDI.
    // From the range on, the two hidden programs are added: row 5 becomes 5 + 2 = 7.
    int16_t row, index;
  } conversions[] = {{0, 0}, {1, 1}, {4, 4}, {5, 7}};  // row 5 is " ALL ": the program count
  for (const auto& c : conversions) {
    EXPECT_EQ(memory_row_to_index(c.row), c.index) << c.row;
    EXPECT_EQ(memory_index_to_row(c.index), c.row) << c.index;
  }
  EXPECT_EQ(memory_index_to_row(5), -1);  // a hidden program has no row
  // The number is read from the start of the row text and what follows it is ignored; the result
  // is the directory index, or -1 when no such program is stored.
  EXPECT_EQ(memory_row_program_index("O00010 (X)"), 4);
  EXPECT_EQ(memory_row_program_index("O00077"), -1);
}

TEST_F(MemoryListing, LockWithoutMacroProgramsKeepsRowsAsIndexes) {
  for (int32_t n : {1, 2, 3}) ASSERT_EQ(add_program(n, {"G00 X1."}), 0);
  setting(SETTING_9XXX_PROGS_EDIT_LOCK, 1);
  list_memory_programs();
  // With no program in the 9000 range the lock shifts nothing. Row 5 is " ALL " and equals the
  // program count: MDI, O00000 and the three added.
  for (int16_t r = 0; r < 6; ++r) {
    EXPECT_EQ(memory_row_to_index(r), r);
    EXPECT_EQ(memory_index_to_row(r), r);
  }
}

TEST_F(MemoryListing, SecondPageStartsWithListingNumber23) {
  for (int32_t n = 1; n <= 30; ++n) ASSERT_EQ(add_program(n, {"G00 X1."}), 0);
  device_lists[DEVICE_MEMORY].page_start = 23;
  // Row 0 of the whole listing is "..", so program n is listing number n + 1 and number 23 is
  // O00022. Nine programs and " ALL " make 10 rows.
  EXPECT_EQ(list_memory_programs(), 10);  // programs 22..30 (O00000 is listing number 1), then " ALL "
  EXPECT_EQ(rows(2), (std::vector<std::string>{"O00022", "O00023"}));
  EXPECT_STREQ(device_lists[DEVICE_MEMORY].rows[9].name, " ALL ");
}

// --- paths and names ---

TEST(DeviceNames, RootsLabelsAndNameRoutines) {
  struct {
    int16_t type;
    const char* dos;
    const char* slash;
  } roots[] = {{0, "X", "X"}, {1, "A:\\", "/mnt/A/"}, {2, "C:\\FILESTOR\\", "/mnt/C/FILESTOR/"},
               {3, "E:\\", "/mnt/E/"}, {4, "F:\\", "/mnt/F/"}, {5, "X", "/mnt/X/"}};
  for (const auto& r : roots) {
    char out[32];
    // The last argument picks the form: 0 for the DOS root, 1 for the slash form.
    device_root_path(r.type, out, sizeof out, 0);
    EXPECT_STREQ(out, r.dos);
    device_root_path(r.type, out, sizeof out, 1);
    EXPECT_STREQ(out, r.slash);
  }
  char out[32] = "UNCHANGED";
  // An unknown type fails without touching the buffer, so a caller that ignores the result goes on
  // with its old text. The label routine below writes an error text instead.
  EXPECT_EQ(device_root_path(9, out, sizeof out, 0), -1);
  EXPECT_STREQ(out, "UNCHANGED");
  get_device_label(9, out, sizeof out);
  EXPECT_STREQ(out, "ERR-getDeviceName");
  get_device_label(5, out, sizeof out);
  EXPECT_STREQ(out, "         ");

  struct {
    const char* name;
    int16_t bad;
  } names[] = {{"PROG.NC", 0}, {"A/B", 1}, {"A,B", 1}, {"[X]", 1}, {".HIDDEN", 1}, {"A]", 1}};
  // Only zero against nonzero is compared, so the value reported for a bad name is not fixed here.
  for (const auto& n : names) EXPECT_EQ(check_file_name(n.name) != 0, n.bad != 0) << n.name;

  char slashed[32];
  // Only the separators change; the drive letter stays, unlike the /mnt form of device_root_path.
  to_forward_slashes(slashed, sizeof slashed, "C:\\FILESTOR\\A\\B.NC");
  EXPECT_STREQ(slashed, "C:/FILESTOR/A/B.NC");

  char text[] = "ABC   ";
  // The second argument is the index of the last character, not the length: 5 for six characters.
  // The result is the index of the last character kept, or -1 when all were blank.
  EXPECT_EQ(trim_trailing_blanks(text, 5), 2);
  EXPECT_STREQ(text, "ABC");
  char blanks[] = "   ";
  EXPECT_EQ(trim_trailing_blanks(blanks, 2), -1);

  char line[80];
  format_long_file_name(line, sizeof line, "SHORT.NC");
  // The first column is 37 wide, here 8 characters and 29 blanks; the second is blank because the
  // name fits.
  EXPECT_EQ(std::string(line), std::string("SHORT.NC") + std::string(29, ' ') + " " + std::string(22, ' ') + " ");
  const std::string long_name = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefgh.NC";  // 47 characters
  format_long_file_name(line, sizeof line, long_name.c_str());
  // For 47 characters the first column is 27 + 5 points + the last 5 = 37. The second column
  // repeats the name from character 22, so it overlaps the first by five characters and shows the
  // part the points replace.
  EXPECT_EQ(std::string(line), long_name.substr(0, 27) + "....." + long_name.substr(42) + " " + long_name.substr(22));
}

TEST(DeviceNames, JoinNameExtensionOnlyOnTheUsbBoard) {
  struct {
    uint8_t type;
    const char* name;
    const char* joined;
  } table[] = {{4, "PROG NC", "PROG.NC"},    {4, "PROG   NC", "PROG.NC"}, {4, "PROG", "PROG"},
               {4, "A B C", "A.B"},          {2, "PROG NC", "PROG NC"}};
  for (const auto& row : table) {
    file_board_type = row.type;
    char name[32];
    std::snprintf(name, sizeof name, "%s", row.name);
    join_name_extension(name);
    EXPECT_STREQ(name, row.joined) << row.name;
  }
  file_board_type = 0;
}

TEST(DeviceNames, StartUpAndPowerUpResets) {
  fnc_active = 1;
  system_command_pending = 1;
  reset_transfer_globals();
  EXPECT_EQ(fnc_active, 0);
  EXPECT_EQ(system_command_pending, 0);
  // The fill pattern makes written bytes visible: a field that reads 0 afterwards was really
  // cleared. In the ten bytes compared below, the last two keep 0x55, so the start-up writes only
  // the first eight.
  std::memset(&file_transfer_state, 0x55, sizeof file_transfer_state);
  init_device_manager();
  const uint8_t enables[10] = {1, 0, 0, 0, 0, 3, 3, 0, 0x55, 0x55};
  EXPECT_EQ(std::memcmp(file_transfer_state.device_enables, enables, 10), 0);
  EXPECT_EQ(file_transfer_state.words[0], 0);
  EXPECT_EQ(file_transfer_state.work_directory[0], 0);
  EXPECT_EQ(file_transfer_state.destination_device, 0);
  EXPECT_EQ(file_transfer_state.spare_words[1], 0);
}

}  // namespace
