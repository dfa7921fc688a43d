// Board paths, the drive-folder jail, wildcards, the request ring and the
// reply operations of the file server.
#include <sys/stat.h>
#include <unistd.h>

#include "file_server_client.h"

using namespace fs_test;

namespace {

TEST(FileServerPaths, MapsBoardPathsToDriveFolders) {
  // The position is the index of the drive letter: 5 in "/mnt/C", 0 in "C:\". The FILESTOR folder
  // of drive C is dropped, since harddrive stands in its place. A path that names no drive gives 0
  // and an empty text.
  struct {
    const char* board;
    int position;
    char letter;
    const char* host;
  } table[] = {
      {"/mnt/C/FILESTOR/PROG1.NC", 5, 'C', "harddrive\\PROG1.NC"},
      {"A:\\X.NC", 0, 'A', "floppy\\\\X.NC"},
      {"C:\\FILESTOR\\DIR\\*.*", 0, 'C', "harddrive\\\\DIR\\*.*"},
      {"/mnt/E/a/b.nc", 5, 'E', "usb\\a\\b.nc"},
      {"F:\\", 0, 'F', "network\\\\"},
      {"/mnt/B/X", 5, 0, ""},
      {"Q:\\X", 0, 0, ""},
      {"/etc/passwd", 5, 0, ""},
      {"relative", 0, 0, ""},
  };
  for (auto& row : table) {
    char path[256];
    // The path is rewritten in place and can grow, as "F:\" does when it becomes the network
    // folder, so the buffer must be larger than the input.
    std::snprintf(path, sizeof path, "%s", row.board);
    EXPECT_EQ(map_drive_path(path, sizeof path, row.position), row.letter) << row.board;
    EXPECT_STREQ(path, row.host) << row.board;
  }
  // The mapped text has 14 characters with its two separators and needs 15 bytes with the NUL, so
  // the 12 here must be refused and not overrun.
  char small[12] = "A:\\LONGER";  // "floppy\\LONGER" does not fit
  EXPECT_EQ(map_drive_path(small, sizeof small, 0), 0);
}

TEST(FileServerPaths, NamesDevicesAndDirectorySteps) {
  // A device name gives its drive letter, and ROM shares 'A' with the floppy. The step up gives
  // -1, a name with one leading slash -2, and a name that is neither gives 0, as does a double
  // slash.
  struct {
    const char* name;
    int result;
  } table[] = {{"ZIP", 'E'}, {"HARD", 'C'}, {"FLOPPY", 'A'}, {"NET", 'F'}, {"ROM", 'A'}, {"..", -1},
               {"/SUB", -2}, {"//SERVER", 0}, {"SUB", 0}, {"", 0}};
  for (auto& row : table) EXPECT_EQ(device_letter_of_name(row.name), row.result) << row.name;
}

TEST(FileServerPaths, WildcardsFollowTheBoardsRules) {
  // Letter case does not matter, and a pattern ending in ".*" also takes a name without a dot,
  // such as PROG. The parent entry ".." matches "*" but not "*.NC".
  struct {
    const char* pattern;
    const char* name;
    bool match;
  } table[] = {
      {"*.*", "README", true},  {"*.*", "a.nc", true},    {"*", "..", true},        {"*.NC", "prog.nc", true},
      {"*.NC", "prog.txt", false}, {"P?OG.*", "prog.nc", true}, {"PROG.*", "PROG", true}, {"*.NC", "..", false},
      {"A*B", "AxxB", true},    {"A*B", "AxxC", false},   {"NAME.NC", "name.nc", true}, {"?", "ab", false},
  };
  for (auto& row : table) EXPECT_EQ(wildcard_match(row.pattern, row.name), row.match) << row.pattern << " " << row.name;
}

TEST(FileServerPaths, StringRoutines) {
  char text[32] = "NAME   ";
  strip_trailing_blanks(text);
  EXPECT_STREQ(text, "NAME");
  EXPECT_EQ(pad_with_blanks(text, 8), 0);
  EXPECT_STREQ(text, "NAME    ");
  // The text is already 8 characters long, and padding does not cut, so a width of 3 is an error.
  EXPECT_EQ(pad_with_blanks(text, 3), -1);
  char fixed[32] = "PROG    .NC ";
  EXPECT_EQ(compact_fixed_name(fixed), 0);
  EXPECT_STREQ(fixed, "PROG.NC");
  char two_dots[32] = "A.B.C";
  // Only padding around the dot may be squeezed out. A second dot or a blank between letters gives
  // -28.
  EXPECT_EQ(compact_fixed_name(two_dots), -28);
  char blank_inside[32] = "PR OG.NC";
  EXPECT_EQ(compact_fixed_name(blank_inside), -28);
  char shifted[32] = "abcdef";
  shift_text_left(shifted, 2);
  EXPECT_STREQ(shifted, "cdef");
  reverse_text(shifted);
  EXPECT_STREQ(shifted, "fedc");
  // The sizes are the 8.3 limits plus a NUL: eight characters of base, and the dot with three of
  // extension. The ninth character of PROGRAM12 is cut off.
  char base[9], extension[5];
  split_fixed_name("PROGRAM12.NC", base, extension);
  EXPECT_STREQ(base, "PROGRAM1");
  EXPECT_STREQ(extension, ".NC");
  char unix_form[64];
  EXPECT_TRUE(board_path_to_unix("C:\\FILESTOR\\DIR\\*.*", unix_form, sizeof unix_form));
  // The wildcard part is dropped and the folder is kept, without a closing slash; a plain file
  // name such as X.NC stays.
  EXPECT_STREQ(unix_form, "/mnt/C/FILESTOR/DIR");
  EXPECT_TRUE(board_path_to_unix("A:\\X.NC", unix_form, sizeof unix_form));
  EXPECT_STREQ(unix_form, "/mnt/A/X.NC");
  // The fixed-width name of the 8.3 mode.
  fixed_name_mode = 1;
  // The field is 8 characters of name and 3 of extension with no dot between them; the 12th byte
  // copied is the NUL.
  std::memcpy(file_server_work.fixed_name, "PROG    NC ", 12);
  build_host_file_name();
  EXPECT_STREQ(file_server_file_name, "PROG.NC");
  std::memcpy(file_server_work.fixed_name, "README     ", 12);
  build_host_file_name();
  // A blank extension adds no dot.
  EXPECT_STREQ(file_server_file_name, "README");
  // The mode is a global, so it is put back for the tests that follow.
  fixed_name_mode = 0;
}

// The jail, resolved directly.
class FileServerJail : public ::testing::Test {
 protected:
  fsys::path root;
  void SetUp() override {
    root = make_temp_root();
    std::snprintf(file_server_data_root, sizeof file_server_data_root, "%s", root.c_str());
    // The folder named outside lies beside the drive folders under the same root, so one step too
    // far up reaches a real file.
    for (const char* d : {"floppy", "harddrive", "usb", "network", "outside"}) fsys::create_directories(root / d);
    write_file(root / "outside" / "victim.txt", "keep me");
    write_file(root / "harddrive" / "Sub" / "File.TXT", "inside");
    // One link leads out of the drive and the other stays in it, so the tests can tell a refusal
    // of the target from a refusal of links as such.
    fsys::create_directory_symlink(root / "outside", root / "harddrive" / "out_link");
    fsys::create_directory_symlink(root / "harddrive" / "Sub", root / "harddrive" / "in_link");
  }
  void TearDown() override {
    std::error_code ignored;
    fsys::remove_all(root, ignored);
  }
};

TEST_F(FileServerJail, ResolvesInsideAndRefusesEveryWayOut) {
  // The resolver returns real paths, so the expected root is made canonical too; the temporary
  // folder may itself be reached through a link.
  std::string real_root = fsys::canonical(root / "harddrive").string();
  // Names are found whatever their case and come back as spelled on disk. A last part that does
  // not exist is allowed, for new files, but a missing folder before it is not. A path that leaves
  // the drive is refused even if it returns, as "harddrive\..\harddrive\Sub" does.
  struct {
    const char* host_form;
    int result;
    const char* path;  // relative to harddrive, for resolve_ok
  } table[] = {
      {"harddrive\\SUB\\file.txt", resolve_ok, "Sub/File.TXT"},
      {"harddrive\\sub\\..\\SUB\\.\\FILE.TXT", resolve_ok, "Sub/File.TXT"},
      {"harddrive\\in_link\\file.txt", resolve_ok, "Sub/File.TXT"},
      {"harddrive\\Sub\\NEW.NC", resolve_ok, "Sub/NEW.NC"},
      {"harddrive\\..\\outside\\victim.txt", resolve_escape, nullptr},
      {"harddrive\\Sub\\..\\..\\outside", resolve_escape, nullptr},
      {"harddrive\\..\\harddrive\\Sub", resolve_escape, nullptr},
      {"harddrive\\C:\\etc\\passwd", resolve_escape, nullptr},
      {"harddrive\\out_link\\victim.txt", resolve_escape, nullptr},
      {"harddrive\\out_link", resolve_escape, nullptr},
      {"harddrive\\NODIR\\x", resolve_no_folder, nullptr},
      {"outside\\victim.txt", resolve_no_drive, nullptr},
      {"/etc/passwd", resolve_no_drive, nullptr},
  };
  for (auto& row : table) {
    host_path_rec where;
    EXPECT_EQ(resolve_host_path(row.host_form, &where), row.result) << row.host_form;
    if (row.path) {
      EXPECT_EQ(where.path, real_root + "/" + row.path) << row.host_form;
    }
  }
}

// The same jail seen through the mailbox: a folder beside the drive folders
// and a link out of the hard drive.
class FileServerEscapes : public FileServerTest {
  // Runs after the root is made and before the server thread starts, so the server finds the
  // folders and links in place.
  void before_start() override {
    fsys::create_directories(root / "harddrive" / "Sub");
    write_file(root / "outside" / "victim.txt", "keep me");
    write_file(root / "harddrive" / "Sub" / "File.TXT", "inside");
    fsys::create_directory_symlink(root / "outside", root / "harddrive" / "out_link");
  }
};

TEST_F(FileServerEscapes, AttemptsThroughTheMailboxTouchNothingOutside) {
  // The contents are taken before the first request and compared at the end, so a change counts
  // even where the reply code looked right.
  std::string outside_before = snapshot(root / "outside");
  // Reads, writes and deletes by '1', '9', '6', 'D' through a global path out.
  EXPECT_EQ(file_op('F', 0, 0, "C:\\FILESTOR\\..\\outside\\victim.txt"), -1);
  EXPECT_EQ(post('1'), -7);
  EXPECT_EQ(file_op('F', 0, 0, "C:\\FILESTOR\\OUT_LINK\\*.*"), -1);
  EXPECT_EQ(write_blocks("victim.txt", "overwritten"), -3);
  EXPECT_EQ(post('D'), -69);
  // From here the global path is the drive itself, and the way out is in the file name instead.
  EXPECT_EQ(file_op('F', 0, 0, "C:\\FILESTOR\\"), -1);
  EXPECT_EQ(write_blocks("..\\..\\outside\\victim.txt", "overwritten"), -3);
  EXPECT_EQ(write_blocks("out_link\\victim.txt", "overwritten"), -3);
  EXPECT_EQ(post('D'), -69);
  // Opens by 'O': "..", absolute paths, links.
  for (const char* path : {"/mnt/C/FILESTOR/../outside/victim.txt", "/mnt/C/FILESTOR/out_link/victim.txt",
                           "/etc/passwd", "/mnt/C/../../outside/victim.txt"})
    EXPECT_EQ(file_op('O', 0, 0, path, "rb"), 0) << path;
  // The file does not exist yet, so this checks that the folder is resolved before anything is
  // created; 0 means that no handle was given.
  EXPECT_EQ(file_op('O', 0, 0, "/mnt/C/FILESTOR/out_link/new.txt", "wb"), 0);
  // System commands.
  for (const char* command : {"rm ./'../*'", "rm -r ./'..'", "rm ./'../outside/*'", "rm -r ./'out_link/*'",
                              "cp /mnt/C/FILESTOR/../outside/victim.txt /mnt/C/FILESTOR/",
                              "cp /mnt/C/FILESTOR/Sub/File.TXT /mnt/C/FILESTOR/../outside/victim.txt",
                              "cp /mnt/C/FILESTOR/Sub/File.TXT /mnt/C/FILESTOR/out_link/",
                              "mv ./'../outside/victim.txt' ./'x'", "mv ./'Sub/File.TXT' ./'../outside/y'",
                              "mkdir -m747 ../outside/newdir", "mkdir -m747 out_link/newdir"})
    EXPECT_EQ(system_command(command), 1) << command;
  // Directory steps.
  std::memset(file_device_mailbox + mbox::fixed_name, ' ', 11);
  // The name field is 11 characters wide and padded with blanks, so only the first 6 are replaced.
  std::memcpy(file_device_mailbox + mbox::fixed_name, "/../..", 6);
  EXPECT_EQ(post('5'), -21);
  // A link inside the drive is removed as a link; its target stays.
  EXPECT_EQ(file_op('F', 0, 0, "C:\\FILESTOR\\*.*"), 0);
  EXPECT_EQ(system_command("rm ./'out_link'"), 0);
  // symlink_status looks at the link itself, where a plain exists would follow it to its target.
  EXPECT_FALSE(fsys::exists(fsys::symlink_status(root / "harddrive" / "out_link")));
  // "rm *" at the drive root stays in the drive.
  EXPECT_EQ(system_command("rm -r ./'*'"), 0);
  // An empty snapshot means that the whole content of the drive went, the folder Sub included.
  EXPECT_EQ(snapshot(root / "harddrive"), "");

  EXPECT_EQ(snapshot(root / "outside"), outside_before);
  EXPECT_EQ(read_file(root / "outside" / "victim.txt"), "keep me");
  // The other drives must stay empty as well; snapshot gives an empty text for a folder that was
  // never made.
  EXPECT_EQ(snapshot(root / "floppy") + snapshot(root / "usb") + snapshot(root / "network"), "");
}

// --- the request ring and the reply operations, without the thread ---

class FileServerRecords : public ::testing::Test {
 protected:
  // No server thread runs here. Each test calls the server's routines itself, so the state between
  // two steps can be checked.
  void SetUp() override {
    std::memset(file_device_mailbox, 0, sizeof file_device_mailbox);
    init_file_server(file_device_mailbox);
  }
};

TEST_F(FileServerRecords, InitialisesTheBoardFields) {
  EXPECT_EQ(file_device_mailbox[mbox::board_mark], 0xFF);
  EXPECT_EQ(file_device_mailbox[mbox::board_flag], 0);
  EXPECT_EQ(count_file_requests(), 0);
}

TEST_F(FileServerRecords, QueuesCommandsBehindEachOtherAndDropsWhenFull) {
  // Taking a command only queues it; serve_file_request then answers one per call, oldest first:
  // 89 for 'Y', then 46 for '8'.
  take_mailbox_command('Y');
  take_mailbox_command('8');
  EXPECT_EQ(count_file_requests(), 2);
  EXPECT_EQ(file_server_state.command_count, 2);
  serve_file_request();
  EXPECT_EQ(file_server_reply_code.load(), 89);
  serve_file_request();
  EXPECT_EQ(file_server_reply_code.load(), 46);
  EXPECT_EQ(take_file_request(), 0);
  // Requests of another kind before a command are stepped over.
  queue_file_request(2, 'X', 0);
  queue_file_request(1, 'Y', 0);
  // The entry of kind 2 is removed on the way to the command, which is why the count below is 0
  // and not 1.
  EXPECT_EQ(take_file_request(), 'Y');
  EXPECT_EQ(count_file_requests(), 0);
  // The ring holds 31 entries. The next one is refused with 0, and those already waiting stay.
  for (int i = 0; i < 31; ++i) EXPECT_EQ(queue_file_request(1, '8', 0), -1);
  EXPECT_EQ(file_request_ring_full(), -1);
  EXPECT_EQ(queue_file_request(1, '8', 0), 0);
  EXPECT_EQ(count_file_requests(), 31);
  EXPECT_EQ(file_server_state.ring_high_water, 0);  // back to 0 on reaching 31
}

TEST_F(FileServerRecords, ByteRingsWrapAndAdvance) {
  // The ring has 128 places, so four bytes from index 126 land at 126, 127, 0 and 1, and the write
  // index ends at 2.
  file_device_mailbox[mbox::ring_out_write] = 126;
  for (int i = 0; i < 4; ++i) file_server_work.ring_out_bytes[i] = uint8_t('a' + i);
  file_server_reply(22, 4);
  EXPECT_EQ(file_device_mailbox[mbox::ring_out_write], 2);
  EXPECT_EQ(file_device_mailbox[mbox::ring_out + 127], 'b');
  EXPECT_EQ(file_device_mailbox[mbox::ring_out + 0], 'c');
  file_server_reply(23, 0);
  EXPECT_EQ(file_server_state.ring_out_count, 2);
  file_device_mailbox[mbox::ring_in_read] = 120;
  file_device_mailbox[mbox::ring_in_write] = 3;
  file_device_mailbox[mbox::ring_in + 127] = 'z';
  file_server_reply(24, 0);
  // From read index 120 to write index 3 is 3 - 120 + 128 = 11 bytes. Index 127 is 7 places on, so
  // its 'z' arrives at position 7.
  EXPECT_EQ(file_server_state.ring_in_count, 11);
  EXPECT_EQ(file_server_state.ring_in_bytes[7], 'z');
  file_server_reply(25, 20);  // more than waits: nothing
  EXPECT_EQ(file_device_mailbox[mbox::ring_in_read], 120);
  file_server_reply(25, 9);
  // 120 + 9 = 129 wraps to 1.
  EXPECT_EQ(file_device_mailbox[mbox::ring_in_read], 1);
  file_server_reply(10, 0);
  // Operation 10 discards what still waits by moving the read index up to the write index.
  EXPECT_EQ(file_device_mailbox[mbox::ring_in_read], 3);
}

TEST_F(FileServerRecords, ReplyOperationsWriteTheirFields) {
  file_server_work.op_result = -5;
  // Operation 27 stores op_result in the first four bytes and replies with its argument; 0x4B is
  // 75, the letter 'K'.
  file_server_reply(27, 0x4B);
  EXPECT_EQ(file_server_reply_code.load(), 75);
  int32_t v;
  std::memcpy(&v, file_device_mailbox, 4);
  EXPECT_EQ(v, -5);
  file_server_reply(12, 0x90);  // a signed byte
  // 0x90 is 144, which as a signed byte is 144 - 256 = -112.
  EXPECT_EQ(file_server_reply_code.load(), -112);
  file_server_reply(44, 0);
  EXPECT_EQ(file_server_reply_code.load(), 86);
  file_server_reply(42, 7);
  std::memcpy(&v, file_device_mailbox, 4);
  EXPECT_EQ(v, 7);
  set_mailbox_command('K');
  file_server_reply(47, 0);
  EXPECT_EQ(mailbox_command(), 0);
  file_device_mailbox[900] = 42;
  file_server_reply(40, 900);
  EXPECT_EQ(file_server_state.peek_byte, 42);
  // The whole block is compared, so a stray write at any offset by the two operations below would
  // show.
  std::string before(reinterpret_cast<const char*>(file_device_mailbox), mailbox_block_size);
  file_server_reply(9, 1);
  file_server_reply(48, 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(file_device_mailbox), mailbox_block_size), before);
}

}  // namespace
