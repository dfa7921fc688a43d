// The file server through the control's handshake: every command and reply
// code, block transfers, directory searches and listings, 'K' operations,
// system commands and the network settings.
#include <algorithm>

#include "file_server_client.h"

using namespace fs_test;

namespace {

// Adds nothing to the base fixture. Tests that need files or settings in place before the server
// starts derive their own class and override before_start instead.
class FileServer : public FileServerTest {};

// Several replies are the character code of the command itself: '[' is 91, 'Y' is 89 and 'd' is
// 100. '8' is an exception and answers 46.
TEST_F(FileServer, AnswersAliveVersionIdentityAndDeviceState) {
  EXPECT_EQ(post('['), 91);
  EXPECT_EQ(post('8'), 46);
  EXPECT_EQ(post('Y'), 89);
  EXPECT_EQ(file_device_mailbox[85], 2);
  EXPECT_EQ(file_device_mailbox[86], 12);
  EXPECT_EQ(file_device_mailbox[87], 1);
  EXPECT_EQ(post('d'), 100);
  EXPECT_EQ(i32_at(0), 10000);
  EXPECT_EQ(i32_at(4), 80000);
  EXPECT_EQ(file_device_mailbox[11], 117);
}

// Started with a long start-up delay: the board answers its version and
// type queries and the alive probe at once, while the file service and the
// network block still wait for the delay to end.
class FileServerStarting : public FileServerTest {
 protected:
  // Read when the fixture object is built, before SetUp can change anything, so it holds the value
  // that the next tests in this process must find again.
  uint32_t kept_delay = file_server_start_delay_ms;
  void SetUp() override {
    // Has to be set before the base SetUp runs. At 60 seconds the delay far outlasts the test, so
    // the early state cannot end halfway through the checks.
    start_delay_ms = 60000;
    FileServerTest::SetUp();
  }
  // The base class finishes first and the global delay is put back last, so that this test's long
  // delay does not leak into later tests.
  void TearDown() override {
    FileServerTest::TearDown();
    file_server_start_delay_ms = kept_delay;
  }
};

TEST_F(FileServerStarting, AnswersVersionTypeAndProbeBeforeItIsReady) {
  EXPECT_EQ(post('8'), 46);
  EXPECT_EQ(post('Y'), 89);
  EXPECT_EQ(file_device_mailbox[mbox::board_id], 2);
  EXPECT_EQ(file_device_mailbox[mbox::board_id + 1], 12);
  EXPECT_EQ(file_device_mailbox[mbox::board_id + 2], 1);
  EXPECT_EQ(post('['), 91);
  EXPECT_EQ(get_file_server_ready(), 0);
  EXPECT_NE(mailbox_network_mark(), 'N');
  // A result of 0 means that no reply code came within the 200 given here.
  EXPECT_EQ(post('d', 200), 0);  // no file service yet: the command waits
  // The command byte is still in the mailbox, so the request was left pending. A command that has
  // been taken is cleared to 0, as the test of 'E' below relies on.
  EXPECT_EQ(mailbox_command(), 'd');
}

TEST_F(FileServer, IdentificationTextLeavesTheReplyCodeAlone) {
  // 77 is a marker that neither command here answers with. 'E' is sent by hand and its end is seen
  // from the cleared command byte, because there is no reply code to wait for. Had 'E' written
  // one, the second wait could end on that value instead of on the 89 of 'Y'.
  file_server_reply_code.store(77);
  set_mailbox_command('E');
  ASSERT_TRUE(wait_for([] { return mailbox_command() == 0; }));
  // The next command's answer is the first change of the reply code.
  set_mailbox_command('Y');
  ASSERT_TRUE(wait_for([] { return file_server_reply_code.load() != 77; }));
  EXPECT_EQ(file_server_reply_code.load(), 89);
  // The text that 'E' placed is still there after 'Y' has been answered.
  EXPECT_EQ(text_at(mbox::text), "ZELKWIN ENET");
}

TEST_F(FileServer, CommandsWithoutWorkOnTheHostChangeNothing) {
  // Gives the snapshot something to lose: with a file present, a command that deleted or rewrote
  // drive contents would show up in the comparison.
  write_file(root / "harddrive" / "NK.bin", "image");
  std::string before = snapshot(root);
  for (char c : {'g', 'r', 'b', 'T', 'B', '0', 'x'}) post_quiet(c);
  EXPECT_EQ(snapshot(root), before);
}

TEST_F(FileServer, PublishesTheDefaultNetworkBlockAndSendsItAgain) {
  EXPECT_EQ(field(mbox::net_user, 8), "username");
  EXPECT_EQ(field(mbox::net_pass, 8), "quillfen");
  EXPECT_EQ(field(mbox::net_path, 20), "pathname");
  EXPECT_EQ(field(mbox::net_address, 15), "tcp ip");
  EXPECT_EQ(field(mbox::net_subnet, 15), "subnet");
  EXPECT_EQ(field(mbox::net_server, 8), "server");

  // The control sends its block back ('N'), then asks again ('V', 'U' at 0).
  std::memset(file_device_mailbox + mbox::net_user, 0, 8);
  // "operator" is exactly 8 characters and fills the field to its end, so no terminating zero is
  // copied.
  std::memcpy(file_device_mailbox + mbox::net_user, "operator", 8);
  post_quiet('N');
  // Clears bytes 1 to 75 of the mailbox. The argument 'U' goes into byte 0 before the command 'V'
  // is set, since the server may act as soon as it sees the command.
  std::memset(file_device_mailbox + 1, 0, 75);
  file_device_mailbox[0] = 'U';
  set_mailbox_command('V');
  ASSERT_TRUE(wait_for([] { return mailbox_network_mark() == 'N'; }));
  EXPECT_EQ(field(mbox::net_user, 8), "operator");
  // Only the user name was changed in the block sent back with 'N', so the server name must return
  // with its earlier value.
  EXPECT_EQ(field(mbox::net_server, 8), "server");
}

class FileServerPassPhrase : public FileServerTest {
  // The setting has to be stored before the server starts, because the test expects it in the
  // network block right after the start.
  void before_start() override { ASSERT_TRUE(platform::settings_set_text("network_passphrase", "sesame77")); }
};

TEST_F(FileServerPassPhrase, ComesFromTheHostSettingAndIsNeverPrinted) {
  // The server is stopped and started again inside the capture, so that what it prints while
  // starting is searched for the pass phrase too.
  stop();
  testing::internal::CaptureStdout();
  start();
  EXPECT_EQ(field(mbox::net_pass, 8), "sesame77");
  // Work that prints: global paths, opens, system commands, the network tab.
  file_op('F', 0, 0, "A:\\*.*");
  post('1');
  system_command("mkdir -m747 X");
  setting_request(10, 0, "WASTE", "");
  std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(printed.find("sesame77"), std::string::npos);
  // Proves that the capture really caught the server's output. Without this, an empty capture
  // would satisfy the check above for the wrong reason.
  EXPECT_NE(printed.find("Setting global path"), std::string::npos);
}

TEST_F(FileServer, NetworkTabSettingsAndListsAreAnswered) {
  // Write setting 6, then read it back (class 'V', reply 86).
  EXPECT_EQ(setting_request(6, 1, "WASTE", "WORKGROUP"), 86);
  EXPECT_EQ(setting_request(6, 0, "WASTE", ""), 86);
  EXPECT_EQ(file_device_mailbox[mbox::settings_kind], 6);
  EXPECT_EQ(file_device_mailbox[mbox::settings_byte], 0);
  EXPECT_EQ(text_at(mbox::settings_old), "WORKGROUP");
  // Server and share lists: answered empty.
  EXPECT_EQ(post('a'), 86);
  // Both list requests answer 86 as well, so the kind byte is what tells them apart: 88 for 'a'
  // and 87 for '`'.
  EXPECT_EQ(file_device_mailbox[mbox::settings_kind], 88);
  EXPECT_EQ(file_device_mailbox[mbox::settings_byte], 0);
  EXPECT_EQ(post('`'), 86);
  EXPECT_EQ(file_device_mailbox[mbox::settings_kind], 87);
}

TEST_F(FileServer, ReadsFilesInBlocksWithZerosPastTheEnd) {
  // The sizes cover an empty file, exactly one block, a part-filled last block and a file longer
  // than two stretches of 0x6000 bytes. The file is asked for as prog1.nc, so the lookup must also
  // ignore case.
  for (size_t size : {size_t(0), size_t(512), size_t(1000), size_t(2 * 0x6000 + 700)}) {
    std::string content = pattern_text(size);
    write_file(root / "harddrive" / "PROG1.NC", content);
    ASSERT_EQ(file_op('F', 0, 0, "C:\\FILESTOR\\prog1.nc"), 0);
    ASSERT_EQ(post('1'), 1) << size;
    EXPECT_EQ(i32_at(mbox::file_size), int32_t(size));
    std::string got = block();
    // '2' answers 2 for as long as it delivers another block and -1 once the data has run out. The
    // reply is signed, so it is kept in a signed type.
    int16_t r;
    while ((r = post('2')) == 2) got += block();
    EXPECT_EQ(r, -1);
    // Rounds up to whole blocks, but an empty file still delivers one block of zeros with '1'. For
    // 2 * 0x6000 + 700 = 49852 bytes this gives 98 blocks, the last holding 188 bytes of data and
    // 324 zeros.
    size_t blocks = size == 0 ? 1 : (size + 511) / 512;
    ASSERT_EQ(got.size(), blocks * 512) << size;
    EXPECT_EQ(got.substr(0, size), content);
    EXPECT_EQ(got.substr(size), std::string(got.size() - size, '\0'));
    EXPECT_EQ(post('2'), -1);  // the transfer is over
  }
}

TEST_F(FileServer, AThousandByteFileIsOneThenTwoThenEnd) {
  write_file(root / "harddrive" / "P.NC", pattern_text(1000));
  file_op('F', 0, 0, "C:\\FILESTOR\\P.NC");
  // '1' delivers bytes 0 to 511 and the first '2' the remaining 488, so the second '2' has nothing
  // left to send.
  EXPECT_EQ(post('1'), 1);
  EXPECT_EQ(post('2'), 2);
  EXPECT_EQ(post('2'), -1);
}

TEST_F(FileServer, OpenOfAMissingFileAnswersMinusSeven) {
  file_op('F', 0, 0, "C:\\FILESTOR\\NONE.NC");
  EXPECT_EQ(post('1'), -7);
  // After a failed open, '2' repeats -7. The -1 of a finished transfer is a different answer, so
  // the control can tell the two cases apart.
  EXPECT_EQ(post('2'), -7);
}

TEST_F(FileServer, WritesCloseAtExactlyTheDeclaredSize) {
  file_op('F', 0, 0, "C:\\FILESTOR\\");
  std::string content = pattern_text(1000);
  put_text(mbox::text, "NEW.NC");
  put_i32(mbox::file_size, 1000);
  // '9' tests whether the name exists: -112 for a new file, 9 for one already there. Neither
  // answer prevents the write that '6' then starts.
  EXPECT_EQ(post('9'), -112);
  std::memcpy(file_device_mailbox, content.data(), 512);
  EXPECT_EQ(post('6'), 6);
  EXPECT_FALSE(fsys::exists(root / "harddrive" / "NEW.NC"));  // not before the size has arrived
  // Fills the block with 'Z' before the last 488 bytes of data go in, which leaves 24 bytes of
  // filler. If the server wrote the whole block instead of stopping at 1000 bytes, the filler
  // would appear in the file.
  std::memset(file_device_mailbox, 'Z', 512);
  std::memcpy(file_device_mailbox, content.data() + 512, 488);
  EXPECT_EQ(post('7'), 6);
  EXPECT_EQ(read_file(root / "harddrive" / "NEW.NC"), content);
  put_text(mbox::text, "NEW.NC");
  EXPECT_EQ(post('9'), 9);
  // Reaching the declared size closed the write. '7' only continues a running write, and the '9'
  // before it does not start one.
  EXPECT_EQ(post('7'), -7);  // no write running
  // Large files pass through the big write buffer.
  std::string big = pattern_text(0x6000 + 5);
  // 0x6000 + 5 is 24581 bytes: 48 full blocks and a last one with 5 bytes, just past the 0x6000
  // mark.
  EXPECT_EQ(write_blocks("BIG.NC", big), 6);
  EXPECT_EQ(read_file(root / "harddrive" / "BIG.NC"), big);
}

TEST_F(FileServer, AnAbortedOrAbandonedOverwriteKeepsTheOldFile) {
  write_file(root / "usb" / "OLD.NC", "old program");
  file_op('F', 0, 0, "E:\\");
  put_text(mbox::text, "old.nc");
  // Declares 2000 bytes but sends a single block of 512, so the overwrite is still unfinished when
  // 'H' arrives.
  put_i32(mbox::file_size, 2000);
  EXPECT_EQ(post('9'), 9);
  std::memset(file_device_mailbox, 'N', 512);
  EXPECT_EQ(post('6'), 6);
  EXPECT_EQ(file_op('H'), 0);  // the control abandons the write
  EXPECT_EQ(read_file(root / "usb" / "OLD.NC"), "old program");
  EXPECT_EQ(post('7'), -7);
  // A new transfer abandons an unfinished one the same way.
  EXPECT_EQ(post('6'), 6);
  file_op('F', 0, 0, "E:\\OLD.NC");
  // Reading begins while the overwrite started by the '6' above is unfinished. It must deliver the
  // old contents, not the block of 'N' characters.
  EXPECT_EQ(post('1'), 1);
  EXPECT_EQ(block().substr(0, 11), "old program");
  file_op('F', 0, 0, "E:\\");
  put_text(mbox::text, "OLD.NC");
  put_i32(mbox::file_size, 3);
  post('9');
  // Only three bytes of the block are set and the rest is left over from earlier. The declared
  // size of 3 keeps those leftovers out of the file.
  std::memcpy(file_device_mailbox, "abc", 3);
  EXPECT_EQ(post('6'), 6);
  EXPECT_EQ(read_file(root / "usb" / "OLD.NC"), "abc");  // replaced, case of the old name kept
  EXPECT_EQ(snapshot(root / "usb"), "OLD.NC=abc\n");       // no temporary file left
}

TEST_F(FileServer, RefusesANegativeSizeAndAFileLargerThanTheFreeSpace) {
  file_op('F', 0, 0, "C:\\FILESTOR\\");
  put_text(mbox::text, "NEG.NC");
  put_i32(mbox::file_size, -5);
  post('9');
  // The size is judged when '6' starts the write, not at '9': -3 for a negative size and -4 for
  // one that does not fit.
  EXPECT_EQ(post('6'), -3);
  auto real_query = folder_free_bytes;
  // With 1000 bytes reported free, a file of 1001 is refused and one of exactly 1000 is accepted,
  // so the limit itself still fits.
  folder_free_bytes = [](const char*) -> int64_t { return 1000; };
  put_text(mbox::text, "BIG.NC");
  put_i32(mbox::file_size, 1001);
  post('9');
  EXPECT_EQ(post('6'), -4);
  put_i32(mbox::file_size, 1000);
  post('9');
  EXPECT_EQ(post('6'), 6);
  file_op('H');
  // 5 << 30 does not fit in 32 bits. Cut down to 32 bits it would be 1073741824, less than the
  // declared 0x7FFFFFFF, and the write would be wrongly refused.
  folder_free_bytes = [](const char*) -> int64_t { return int64_t(5) << 30; };  // 4 GB and more: never refused
  put_text(mbox::text, "BIG.NC");
  put_i32(mbox::file_size, 0x7FFFFFFF);
  post('9');
  EXPECT_EQ(post('6'), 6);
  EXPECT_EQ(file_op('H'), 0);
  // The query is a global that later tests use too. The checks above are EXPECTs, which do not
  // leave the function on failure, so this line is still reached.
  folder_free_bytes = real_query;
  EXPECT_EQ(snapshot(root / "harddrive"), "");
}

TEST_F(FileServer, DeletesTheFileOfTheLastTest) {
  write_file(root / "harddrive" / "GONE.NC", "x");
  file_op('F', 0, 0, "C:\\FILESTOR\\");
  put_text(mbox::text, "GONE.NC");
  // This '9' does more than test for the file: the name it was given is the one that 'D' then
  // deletes. 'D' answers 68, its own code, or -69 when the file is no longer there.
  EXPECT_EQ(post('9'), 9);
  EXPECT_EQ(post('D'), 68);
  EXPECT_FALSE(fsys::exists(root / "harddrive" / "GONE.NC"));
  EXPECT_EQ(post('D'), -69);
}

TEST_F(FileServer, ChangesDirectoryAndSelectsDevices) {
  fsys::create_directories(root / "harddrive" / "SUB");
  auto change = [](const char* name) {
    // The field is 11 characters wide and padded with blanks, with no terminating zero copied.
    // Names passed to this helper must therefore be no longer than 11 characters.
    std::memset(file_device_mailbox + mbox::fixed_name, ' ', 11);
    std::memcpy(file_device_mailbox + mbox::fixed_name, name, std::strlen(name));
    return post('5');
  };
  EXPECT_EQ(post('o'), 5);
  EXPECT_STREQ(file_server_current_dir, "C:\\FILESTOR\\");
  // The global path drops the closing backslash that the current directory keeps.
  EXPECT_STREQ(file_server_global_path, "C:\\FILESTOR");
  EXPECT_EQ(change(".."), 5);  // at the device root: unchanged
  EXPECT_STREQ(file_server_current_dir, "C:\\FILESTOR\\");
  EXPECT_EQ(change("/SUB"), 5);
  EXPECT_STREQ(file_server_current_dir, "C:\\FILESTOR\\SUB\\");
  EXPECT_STREQ(file_server_current_dir_unix, "/mnt/C/FILESTOR/SUB/");
  EXPECT_EQ(change("NET"), 5);  // a device name: served as it is
  EXPECT_STREQ(file_server_current_dir, "C:\\FILESTOR\\SUB\\");
  EXPECT_EQ(change(".."), 5);
  EXPECT_STREQ(file_server_current_dir, "C:\\FILESTOR\\");
  // SUB exists here, but a folder is entered only with a leading slash, as in "/SUB" above.
  // Without it the answer is -21 and the directory stays as it was.
  EXPECT_EQ(change("SUB"), -21);
  EXPECT_EQ(change("/.."), -21);  // never above the device root
  EXPECT_STREQ(file_server_current_dir, "C:\\FILESTOR\\");
  struct {
    char request;
    const char* dir;
  } devices[] = {{'S', "A:\\"}, {'p', "E:\\"}, {'q', "F:\\"}, {'o', "C:\\FILESTOR\\"}};
  for (auto d : devices) {
    EXPECT_EQ(post(d.request), 5);
    EXPECT_STREQ(file_server_current_dir, d.dir);
  }
}

TEST_F(FileServer, ListsTheCurrentDirectoryAsAProgramText) {
  write_file(root / "usb" / "b.nc", "12345");
  write_file(root / "usb" / "A.NC", "1");
  // Entries are listed in parentheses, which mark a comment in a program text. A name's own
  // parentheses would end the comment early, so they come out as underscores: DIR_1_.
  fsys::create_directories(root / "usb" / "DIR(1)");
  EXPECT_EQ(post('p'), 5);
  // The program number is passed in the fixed name field and comes back as the second line of the
  // listing, after the opening "%".
  std::memcpy(file_device_mailbox + mbox::fixed_name, "O8999", 5);
  EXPECT_EQ(post('3'), 3);
  std::string text = block();
  // The block is filled with zeros past the end of the text, so the text is cut at the first zero
  // before its closing "%" is checked.
  text = text.substr(0, text.find('\0'));
  EXPECT_EQ(text.substr(0, 8), "%\nO8999\n");
  EXPECT_NE(text.find("(A.NC               1 "), std::string::npos) << text;
  EXPECT_NE(text.find("(b.nc               5 "), std::string::npos) << text;
  EXPECT_NE(text.find("(DIR_1_         <DIR> "), std::string::npos) << text;
  EXPECT_LT(text.find("A.NC"), text.find("b.nc"));
  EXPECT_EQ(text.substr(text.size() - 2), "%\n");
  // The whole listing fitted into the block that '3' delivered, so asking for more with '4' gives
  // the end at once.
  EXPECT_EQ(post('4'), -1);
}

TEST_F(FileServer, SearchesListDotEntriesFirstAndNamesSorted) {
  for (const char* name : {"c.NC", "a.nc", "B.NC", "notes.txt"}) write_file(root / "harddrive" / name, "data");
  fsys::create_directories(root / "harddrive" / "SUB");
  EXPECT_EQ(file_op('F', 0, 0, "C:\\FILESTOR\\*.*"), 0);
  std::vector<std::string> names;
  // 'F' finds the first entry, 'B' puts the current entry into the mailbox and 'N' moves to the
  // next, answering 0 while there is one. 'B' therefore has to come before 'N', or the first entry
  // would be skipped.
  do {
    EXPECT_EQ(file_op('B'), 1);
    names.push_back(text_at(mbox::text));
  } while (file_op('N', 0, 0, "C:\\FILESTOR\\*.*") == 0);
  // The order ignores case: by plain character codes B.NC would come before a.nc.
  EXPECT_EQ(names, (std::vector<std::string>{"..", "a.nc", "B.NC", "c.NC", "notes.txt", "SUB"}));
  EXPECT_EQ(file_op('N'), -1);
  // A pattern: the first match is not lost to the skipped first entry.
  EXPECT_EQ(file_op('F', 0, 0, "C:\\FILESTOR\\*.nc"), 0);
  EXPECT_EQ(file_op('B'), 1);
  EXPECT_EQ(text_at(mbox::text), "a.nc");
  EXPECT_EQ(text_at(mbox::entry_size), "4");
  std::string date = text_at(mbox::entry_date), time = text_at(mbox::entry_time);
  // Only the shape of date and time is checked, ten characters with a '-' and five with a ':',
  // because the values depend on when the test runs.
  EXPECT_EQ(date.size(), 10u);
  EXPECT_EQ(date[2], '-');
  EXPECT_EQ(time.size(), 5u);
  EXPECT_EQ(time[2], ':');
  // One named file, found without regard to case; a directory entry.
  EXPECT_EQ(file_op('F', 0, 0, "C:\\FILESTOR\\NOTES.TXT"), 0);
  EXPECT_EQ(file_op('B'), 1);
  EXPECT_EQ(text_at(mbox::text), "notes.txt");
  EXPECT_EQ(file_op('N'), -1);
  EXPECT_EQ(file_op('F', 0, 0, "C:\\FILESTOR\\sub"), 0);
  file_op('B');
  EXPECT_EQ(text_at(mbox::entry_size), "<DIR>");
  EXPECT_EQ(file_op('F', 0, 0, "C:\\FILESTOR\\NONE.*"), -1);
}

TEST_F(FileServer, CaseTwinsAreTwoFilesAndANameWithoutExactMatchTakesOne) {
  write_file(root / "harddrive" / "a.nc", "small");
  write_file(root / "harddrive" / "A.NC", "capital");
  write_file(root / "harddrive" / "b.nc", "b");
  write_file(root / "harddrive" / "B.Nc", "B");
  file_op('F', 0, 0, "C:\\FILESTOR\\*.*");
  // The rows run in order on the same folder, so each starts from what the one before left. In the
  // third, both B.Nc and b.nc match 'B.NC' by case, and B.Nc goes because 'B' (66) sorts before
  // 'b' (98).
  struct {
    const char* command;
    int32_t result;
    const char* left;  // the folder afterwards
  } table[] = {
      // Exact names: only that file goes.
      {"rm ./'a.nc'", 0, "A.NC=capital\nB.Nc=B\nb.nc=b\n"},
      {"rm ./'a.nc'", 0, "B.Nc=B\nb.nc=b\n"},  // no exact match left: its twin by case
      // Without an exact match, one file: the first in name order.
      {"rm ./'B.NC'", 0, "b.nc=b\n"},
      {"rm ./'X.NC'", 1, "b.nc=b\n"},
  };
  // The folder's files in name order, with their contents.
  auto folder = [&] {
    std::vector<std::string> lines;
    for (auto& e : fsys::directory_iterator(root / "harddrive"))
      lines.push_back(e.path().filename().string() + "=" + read_file(e.path()) + "\n");
    // A directory iterator promises no order, so the lines are sorted to make the comparison
    // stable.
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (auto& l : lines) out += l;
    return out;
  };
  for (auto& row : table) {
    EXPECT_EQ(system_command(row.command), row.result) << row.command;
    EXPECT_EQ(folder(), row.left) << row.command;
  }
  // Copy and rename take the exact twin too.
  write_file(root / "harddrive" / "B.NC", "big");
  // b.nc and B.NC now stand side by side with different contents, so the copied text shows which
  // was taken: "b" and not "big".
  EXPECT_EQ(system_command("cp /mnt/C/FILESTOR/'b.nc' /mnt/E/"), 0);
  EXPECT_EQ(read_file(root / "usb" / "b.nc"), "b");
  EXPECT_EQ(system_command("mv ./'B.NC' ./'C.NC'"), 0);
  EXPECT_EQ(folder(), "C.NC=big\nb.nc=b\n");
}

TEST_F(FileServer, CopyTemporariesAreNeverListed) {
  write_file(root / "harddrive" / "KEEP.NC", "k");
  // Written while the server is already running, so the clean-up at start does not remove it. It
  // stays on the disk and only the listing leaves it out.
  write_file(root / "harddrive" / ".zelk-copy-Ab12Cd", "half");
  EXPECT_EQ(file_op('F', 0, 0, "C:\\FILESTOR\\*.*"), 0);
  std::vector<std::string> names;
  do {
    EXPECT_EQ(file_op('B'), 1);
    names.push_back(text_at(mbox::text));
  } while (file_op('N', 0, 0, "C:\\FILESTOR\\*.*") == 0);
  EXPECT_EQ(names, (std::vector<std::string>{"..", "KEEP.NC"}));
}

// Copy temporaries that a crash left in the drive folders.
class FileServerAfterCrash : public FileServerTest {
  // These files must exist before the server starts, because that is when leftovers are removed. A
  // leftover's name is ".zelk-copy-" and exactly six letters or digits, which the two kept names
  // miss: "notes" has five characters and "Ab12Cd7" seven.
  void before_start() override {
    write_file(root / "harddrive" / ".zelk-copy-Ab12Cd", "half");
    write_file(root / "harddrive" / "L1" / "L2" / ".zelk-copy-000000", "half");
    write_file(root / "usb" / ".zelk-copy-zZ9yY8", "half");
    write_file(root / "harddrive" / ".zelk-copy-notes", "mine");     // not the temporaries' form
    write_file(root / "harddrive" / ".zelk-copy-Ab12Cd7", "mine");  // one letter too many
    write_file(root / "harddrive" / "KEEP.NC", "k");
    fsys::create_directories(root / "outside");
    write_file(root / "outside" / ".zelk-copy-Ab12Cd", "outside");
    fsys::create_symlink(root / "outside", root / "harddrive" / "LINK");
  }
};

TEST_F(FileServerAfterCrash, RemovesTheTemporariesAtStartAndNothingElse) {
  EXPECT_EQ(snapshot(root / "usb"), "");
  std::vector<std::string> left;
  // By default this iterator does not enter linked folders, so the file behind LINK is not counted
  // here and is checked separately below.
  for (auto& e : fsys::recursive_directory_iterator(root / "harddrive"))
    if (e.is_regular_file()) left.push_back(fsys::relative(e.path(), root / "harddrive").string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{".zelk-copy-Ab12Cd7", ".zelk-copy-notes", "KEEP.NC"}));
  // Never through a link out of the drive.
  EXPECT_EQ(read_file(root / "outside" / ".zelk-copy-Ab12Cd"), "outside");
}

TEST_F(FileServer, AMissingDeviceGivesItsErrorEntryOnce) {
  fsys::remove(root / "floppy");
  // The search itself fails, but since the pattern ends in '*' the next 'N' offers one entry whose
  // name is the error text. The 'N' after that answers -1, so a control that lists in a loop comes
  // to an end.
  EXPECT_EQ(file_op('F', 0, 0, "A:\\*.*"), -1);
  EXPECT_EQ(file_op('N'), 0);
  EXPECT_EQ(file_op('B'), 1);
  EXPECT_EQ(text_at(mbox::text), "DEVICE_NOT_MOUNTED");
  EXPECT_EQ(text_at(mbox::entry_size), "");
  EXPECT_EQ(file_op('N'), -1);
  EXPECT_EQ(file_op('F', 0, 0, "F:\\NOWHERE\\*"), -1);
  EXPECT_EQ(file_op('N'), 0);
  file_op('B');
  EXPECT_EQ(text_at(mbox::text), "SERVER_PERMISSION_DENIED");
  // Without a '*' at the end no extra entry is offered.
  EXPECT_EQ(file_op('F', 0, 0, "A:\\X.NC"), -1);
  EXPECT_EQ(file_op('N'), -1);
}

TEST_F(FileServer, FileOperationsWorkOnHandles) {
  write_file(root / "harddrive" / "SUB" / "LINES.TXT", "first line\nsecond\n");
  put_text(mbox::second_text, "rb");
  int32_t h = file_op('O', 0, 0, "/mnt/C/FILESTOR/sub/lines.txt", "rb");
  ASSERT_GT(h, 0);
  // 'G' answers the character read, and the position moves on by one. The read of 5 that follows
  // therefore gives "irst ", and the line read after it only the rest of the first line.
  EXPECT_EQ(file_op('G', h), 'f');
  EXPECT_EQ(file_op('T', h), 1);
  EXPECT_EQ(file_op('R', h, 5), 5);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(file_device_mailbox + 4)), "irst ");
  EXPECT_EQ(file_op('Z', h, 100), 1);
  EXPECT_EQ(text_at(4), "line\n");
  file_device_mailbox[mbox::seek_origin] = 2;
  EXPECT_EQ(file_op('S', h, 0), 0);
  // Origin 2 counts from the end of the file and origin 0 from its start. The two lines are 11 and
  // 7 bytes long, so the end is at 18.
  EXPECT_EQ(file_op('T', h), 18);
  EXPECT_EQ(file_op('Z', h, 100), 0);  // end of file
  file_device_mailbox[mbox::seek_origin] = 0;
  EXPECT_EQ(file_op('S', h, -1), -1);
  EXPECT_EQ(file_op('S', h, 0), 0);
  EXPECT_EQ(file_op('R', h, 5000), 18);  // clamped to the work buffer, all there is
  EXPECT_EQ(file_op('C', h), 0);
  // Unknown handles give the "no file" results.
  struct {
    char letter;
    int32_t result;
  } no_file[] = {{'C', -1}, {'G', 0}, {'R', 0}, {'S', -1}, {'T', -1}, {'Z', 0}};
  // h has just been closed and 99 was not opened here, so a stale handle and an unknown one must
  // give the same result.
  for (auto c : no_file) {
    EXPECT_EQ(file_op(c.letter, h), c.result) << c.letter;
    EXPECT_EQ(file_op(c.letter, 99), c.result) << c.letter;
  }
  EXPECT_EQ(file_op('O', 0, 0, "/mnt/C/FILESTOR/NONE.TXT", "rb"), 0);
  EXPECT_EQ(file_op('O', 0, 0, "/mnt/C/FILESTOR/SUB/LINES.TXT", "rb; rm"), 0);  // not a mode
  EXPECT_EQ(file_op('X', 0, 100), 1);
  EXPECT_EQ(file_op('X', 0, 7), -1);
  EXPECT_EQ(file_op('Y'), 1);
  EXPECT_EQ(file_op('A'), 0);
  put_i32(0, 1234);
  // Answers 75, the code of 'K', although 'Q' is not a known operation.
  EXPECT_EQ(request('F', 'Q'), 'K');  // outside the table: 75 and nothing else
  file_device_mailbox[mbox::request_class] = 'C';  // board command: no reply code
  file_device_mailbox[mbox::request_letter] = 'B';
  EXPECT_EQ(post('K', 100), 0);
}

TEST_F(FileServer, SystemCommandsActInTheFolderOfTheGlobalPath) {
  write_file(root / "harddrive" / "ONE.NC", "1");
  write_file(root / "harddrive" / "my prog.nc", "2");
  write_file(root / "harddrive" / "OLD" / "deep" / "x.nc", "3");
  // Sets the folder that the "./" names in the commands below refer to.
  file_op('F', 0, 0, "C:\\FILESTOR\\*.*");
  struct {
    const char* command;
    int32_t result;
  } table[] = {
      {"mkdir -m747 NEWDIR", 0},
      {"mkdir -m747 NEWDIR", 1},
      {"mv ./'ONE.NC' ./'TWO.NC'", 0},
      {"mv ./'NONE.NC' ./'X.NC'", 1},
      {"cp /mnt/C/FILESTOR/'my prog.nc' /mnt/E/", 0},
      {"cp -r /mnt/C/FILESTOR/'TWO.NC' /mnt/C/FILESTOR/NEWDIR/COPY.NC", 0},
      {"cp /mnt/C/FILESTOR/'NONE.NC' /mnt/E/", 1},
      {"rm ./'my prog.nc'", 0},
      {"rm -r ./'OLD'", 0},
      {"rm ./'NONE*'", 1},
      {"rm", 1},
      {"rm 'unbalanced", 1},
      {"sync;sync;sync;", 0},
      {"copy A:\\X.NC C:\\FILESTOR", 0},
      {"", 0},
  };
  // The order of the rows matters: TWO.NC exists only after the rename and is then copied into
  // NEWDIR, and the second mkdir fails because the first one succeeded.
  for (auto& row : table) EXPECT_EQ(system_command(row.command), row.result) << row.command;
  EXPECT_EQ(snapshot(root / "harddrive"), "NEWDIR\nNEWDIR/COPY.NC=1\nTWO.NC=1\n");
  EXPECT_EQ(read_file(root / "usb" / "my prog.nc"), "2");
  // The star works as a pattern even inside quotes, unlike in a shell. The empty snapshot below
  // also expects NEWDIR and its file to be gone, though the command has no -r.
  EXPECT_EQ(system_command("rm ./'*'"), 0);
  EXPECT_EQ(snapshot(root / "harddrive"), "");
}

}  // namespace
