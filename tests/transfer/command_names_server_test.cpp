// Names in the command texts of make directory, delete and rename against the
// host's own file-server thread: a name holding an apostrophe, '*', '?',
// "..", '\', '/' or (where the text leaves it unquoted) a blank, typed or
// taken from a host file name, is refused with "FILE NAME INVALID" before
// any command is sent, or acted on literally; the sibling files and a
// sentinel file outside the drive folders survive every row. Suite names
// start with "Host" (run under ThreadSanitizer).
#include <set>
#include <string>

#include "host_file_layer.h"
#include "emulator/keys.h"
#include "executive/input_line.h"
#include "screen/graphics_driver.h"
#include "screen/status_bar.h"
#include "transfer/device_manager.h"

namespace {

namespace fsys = std::filesystem;

struct HostCommandNames : host_file_layer_test {
  void SetUp() override {
    host_file_layer_test::SetUp();
    init_graphics(1);
    clear_key_queue();
    reset_device_lists();
    current_device = DEVICE_HARD_DRIVE;
  }
  void TearDown() override {
    clear_key_queue();
    host_file_layer_test::TearDown();
  }
  // The hard drive's root with the siblings and the row's own host file, the cursor on it.
  void prepare(const std::string& listed, bool listed_dir) {
    fsys::remove_all(root / "harddrive");
    fsys::create_directories(root / "harddrive");
    for (const char* sibling : {"A.NC", "B.NC", "AB.NC", "A B.NC"}) put(sibling, "SIBLING");
    fsys::create_directories(root / "harddrive" / "KEEP");
    put("KEEP/IN.NC", "SIBLING");
    if (listed_dir) fsys::create_directories(root / "harddrive" / listed);
    else if (!listed.empty()) put(listed, "LISTED");
    device_list_rec& list = device_lists[DEVICE_HARD_DRIVE];
    list.directory[0] = 0;
    std::snprintf(list.rows[0].name, sizeof list.rows[0].name, "..");
    list.rows[0].is_directory = 0xFF;
    std::snprintf(list.rows[1].name, sizeof list.rows[1].name, "%s", listed.c_str());
    list.rows[1].is_directory = listed_dir ? 0xFF : 0;
    list.entry_count = 2;
    list.page_start = 0;
    list.cursor_row = 1;
  }
  // The entries of the hard drive's root.
  std::set<std::string> entries() {
    std::set<std::string> out;
    for (auto& e : fsys::directory_iterator(root / "harddrive")) out.insert(e.path().filename().string());
    return out;
  }
  static void type(const std::string& text) {
    clear_input_line();
    std::memcpy(input_line, text.data(), text.size());
    input_line_length = int16_t(text.size());
  }
  // Runs the operation's first step and waits for the server's answer: the step's result.
  static int16_t run(int16_t (*op)(int16_t, int16_t)) {
    post_key('Y', 0);  // the delete question
    const int16_t result = op(DEVICE_HARD_DRIVE, -1);
    if (result > 0)
      for (int i = 0; i < 2000 && poll_system_command() == system_command_busy; ++i) wait_ticks(1);
    clear_key_queue();
    return result;
  }
  static void wait_ticks(int32_t n) {
    const int32_t start = tick_count.load();
    while (tick_count.load() - start < n) std::this_thread::yield();
  }
};

using operation = int16_t (*)(int16_t, int16_t);

TEST_F(HostCommandNames, NamesAreRefusedOrTakenLiterally) {
  const fsys::path outside = root / "outside";
  fs_test::write_file(outside / "SENTINEL", "SENTINEL");
  const std::string sentinel = fs_test::snapshot(outside);
  const std::set<std::string> siblings{"A.NC", "B.NC", "AB.NC", "A B.NC", "KEEP"};
  struct row {
    const char* what;
    operation op;
    std::string listed;    // the host file under the cursor ("" none)
    bool listed_dir;
    std::string typed;
    bool refused;
    std::set<std::string> added, removed;  // the root's entries the action adds and removes
  } table[] = {
      // make directory: the typed name stands unquoted.
      {"mkdir", make_directory, "", false, "NEW", false, {"NEW"}, {}},
      {"mkdir blank", make_directory, "", false, "A NEW", true, {}, {}},
      {"mkdir apostrophe", make_directory, "", false, "X'Y", true, {}, {}},
      {"mkdir star", make_directory, "", false, "*", true, {}, {}},
      {"mkdir question", make_directory, "", false, "N?W", true, {}, {}},
      {"mkdir dotdot", make_directory, "", false, "..", true, {}, {}},
      {"mkdir up and out", make_directory, "", false, "..\\..\\outside\\NEW", true, {}, {}},
      {"mkdir slash", make_directory, "", false, "KEEP/NEW", true, {}, {}},
      {"mkdir backslash", make_directory, "", false, "KEEP\\NEW", true, {}, {}},
      // rm of a listed host file: quoted, so a blank is part of the one name.
      {"rm blank", delete_files, "C D.NC", false, "", false, {}, {"C D.NC"}},
      {"rm listed name with a blank beside siblings", delete_files, "A B.NC", false, "", false, {}, {"A B.NC"}},
      {"rm apostrophe", delete_files, "IT'S.NC", false, "", true, {"IT'S.NC"}, {}},
      {"rm star", delete_files, "*.NC", false, "", true, {"*.NC"}, {}},
      {"rm question", delete_files, "?.NC", false, "", true, {"?.NC"}, {}},
      {"rm backslash", delete_files, "X\\Y.NC", false, "", true, {"X\\Y.NC"}, {}},
      {"rm directory", delete_files, "OLD", true, "", false, {}, {"OLD"}},
      // rm of a typed name.
      {"rm typed", delete_files, "", false, "B.NC", false, {}, {"B.NC"}},
      {"rm typed star", delete_files, "", false, "*", true, {}, {}},
      {"rm typed question", delete_files, "", false, "A?NC", true, {}, {}},
      {"rm typed dotdot", delete_files, "", false, "..", true, {}, {}},
      {"rm typed up and out", delete_files, "", false, "..\\outside\\SENTINEL", true, {}, {}},
      {"rm typed slash", delete_files, "", false, "KEEP/IN.NC", true, {}, {}},
      {"rm typed apostrophe", delete_files, "", false, "A.NC' '*", true, {}, {}},
      // mv: both names quoted.
      {"mv", rename_file, "OLD.NC", false, "NEW.NC", false, {"NEW.NC"}, {"OLD.NC"}},
      {"mv blanks", rename_file, "C D.NC", false, "E F.NC", false, {"E F.NC"}, {"C D.NC"}},
      {"mv new apostrophe", rename_file, "OLD.NC", false, "X'Y.NC", true, {"OLD.NC"}, {}},
      {"mv new star", rename_file, "OLD.NC", false, "*.NC", true, {"OLD.NC"}, {}},
      {"mv new dotdot", rename_file, "OLD.NC", false, "..", true, {"OLD.NC"}, {}},
      {"mv new up and out", rename_file, "OLD.NC", false, "..\\outside\\X", true, {"OLD.NC"}, {}},
      {"mv new slash", rename_file, "OLD.NC", false, "KEEP/X.NC", true, {"OLD.NC"}, {}},
      {"mv listed apostrophe", rename_file, "IT'S.NC", false, "NEW.NC", true, {"IT'S.NC"}, {}},
      {"mv listed question", rename_file, "?.NC", false, "NEW.NC", true, {"?.NC"}, {}},
      {"mv listed backslash", rename_file, "X\\Y.NC", false, "NEW.NC", true, {"X\\Y.NC"}, {}},
      {"mv directory", rename_file, "OLD", true, "NEWDIR", false, {"NEWDIR"}, {"OLD"}},
  };
  for (const row& r : table) {
    SCOPED_TRACE(r.what);
    prepare(r.listed, r.listed_dir);
    const std::set<std::string> before = entries();
    type(r.typed);
    show_message("", 0);
    const int16_t result = run(r.op);
    std::set<std::string> expected = siblings;
    if (!r.listed.empty()) expected.insert(r.listed);
    for (const std::string& name : r.added) expected.insert(name);
    for (const std::string& name : r.removed) expected.erase(name);
    if (r.refused) {
      EXPECT_EQ(result, -1);
      EXPECT_EQ(message_line_text, std::string("FILE NAME INVALID"));
      EXPECT_EQ(entries(), before);
    } else {
      EXPECT_EQ(result, 1);
      EXPECT_EQ(message_line_text, std::string("DISK DONE"));
    }
    EXPECT_EQ(entries(), expected);
    EXPECT_EQ(fs_test::read_file(root / "harddrive" / "KEEP" / "IN.NC"), "SIBLING");
    EXPECT_EQ(fs_test::snapshot(outside), sentinel);
  }
}

}  // namespace
