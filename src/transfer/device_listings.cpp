// The device manager's model: device labels and roots, the transfer record's
// reset, the listing pages of program memory and of the file devices, the
// hidden O9000-O9999 range of the memory listing, directory navigation,
// search and the path and name routines. Every name a device lists passes
// check_outside_name before it is stored, so a stored row can join a path;
// one that does not fit its 128-byte row or holds a separator or a control
// character is left out, never cut (a cut name could open another file).
// CNC thread.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "config.h"
#include "emulator/host.h"
#include "emulator/hw_hooks.h"
#include "emulator/keys.h"
#include "emulator/tick_count.h"
#include "executive/input_line.h"
#include "executive/machine_state.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/devices/keypad_link.h"
#include "program/directory.h"
#include "program/program_memory.h"
#include "screen/format.h"
#include "screen/lang_texts.h"
#include "screen/language_loader.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"
#include "transfer/device_manager.h"
#include "transfer/disk_read.h"
#include "transfer/file_board.h"
#include "transfer/file_mailbox.h"
#include "transfer/network_settings.h"
#include "transfer/file_requests.h"

// Turns a directory on the file board, or the program table in memory, into one page of rows plus
// a total count. The board has one running find: a find-first starts it, the entry readers act on
// the entry where it stands, and find-next moves it, so no other search may come in between. A
// page is therefore read from the top of the directory: skip, fill the rows, count the rest.
// Directory changes and searches work on the same device_lists records; enter_directory alters
// only the path text, and its caller must read the listing again. Paths go to the board through
// build_pattern, which refuses an unsound directory.
int16_t device_status_state;
int8_t usb_state;
uint8_t device_enables_now[device_list_count];
uint8_t device_tab_map[device_list_count];
int16_t current_device;
// Set once read_device_listing has walked a file device's directory; a memory listing returns
// before that point and leaves it alone.
int16_t last_listed_device;
device_list_rec device_lists[device_list_count];
// Inclusive range of program indexes left out of the memory listing. Zero in either word means
// nothing is hidden, which works because index 0 is not listed as a program.
int16_t hidden_first_index;
int16_t hidden_last_index;

namespace {

// Setup-page texts of the tab titles and path labels, per device type.
constexpr int16_t title_texts[device_list_count] = {
    is_mill ? 171 : 194,  // "MEMORY"
    is_mill ? 172 : 195,  // "FLOPPY"
    is_mill ? 173 : 196,  // "HARD DRIVE"
    is_mill ? 251 : 269,  // "USB DEVICE"
    is_mill ? 175 : 198,  // "NET SHARE"
};
constexpr int16_t title_zip_drive = is_mill ? 174 : 197;  // "ZIP DRIVE": old boards' device 3
constexpr int16_t label_texts[device_list_count] = {
    is_mill ? 197 : 220,  // "MEMORY   "
    is_mill ? 198 : 221,  // "FLOPPY:~\"
    is_mill ? 199 : 222,  // "HARD DRV:~\"
    is_mill ? 253 : 273,  // " USB DEV:~\"
    is_mill ? 201 : 224,  // "NET SHR:~\"
};
constexpr int16_t label_zip_drive = is_mill ? 200 : 223;  // "ZIP DRV:~\"
constexpr int16_t label_all_row = 16;                     // " ALL "

// The drive roots end in a backslash because build_pattern puts the directory straight behind them
// without adding a separator.
constexpr const char* dos_roots[device_type_count] = {"X", "A:\\", "C:\\FILESTOR\\", "E:\\", "F:\\", "X", "X"};
constexpr const char* slash_roots[device_type_count] = {"X", "/mnt/A/", "/mnt/C/FILESTOR/", "/mnt/E/",
                                                        "/mnt/F/", "/mnt/X/", "/mnt/X/"};

// Replies of the board that name a device state instead of an entry.
constexpr const char* reply_not_mounted = "DEVICE_NOT_MOUNTED";
constexpr const char* reply_server_permission = "SERVER_PERMISSION_D";
constexpr const char* reply_directory_permission = "DIRECTORY_PERMISSION_D";

constexpr int32_t retry_pause_ticks = 50;   // find-first again on the floppy and the USB device
constexpr int16_t entry_attempts = 11;      // a repeated or missing entry is asked again
constexpr int32_t entry_pause_ticks = 10;   // between attempts at a repeated name
// Besides ending the memory listing, this bounds the digit loop of memory_row_program_index: at
// most 199999 * 10 + 9, which fits an int32_t.
constexpr int32_t highest_listed_program = 199999;

// Blocks the caller but runs cnc_pass_boundary on each turn, so whatever is done there happens in
// the middle of a listing read. An operator abort does not shorten the wait.
void wait_ticks_here(int32_t ticks) {
  const int32_t start = tick_count.load(std::memory_order_relaxed);
  while (tick_count.load(std::memory_order_relaxed) - start < ticks) {
    cnc_pass_boundary();
    wait_pause_hw();
  }
}

bool operator_aborted() { return reset_abort_word.load(std::memory_order_relaxed) != 0; }
// Chooses between the two reply forms: separate name, size, date and time fields, or one short
// text line whose first 12 columns are the name.
bool long_entries() { return file_board_version_major >= 10; }
bool board_type_4() { return file_board_type == 4; }

// An empty name marks an unused row, and search_device_listing takes the first such row as the end
// of the listing.
void clear_rows(device_list_rec& list) {
  for (device_list_entry_rec& row : list.rows) row = device_list_entry_rec{};
}

// enter_directory recognises this row by its name, before it looks at is_directory.
void set_dotdot_row(device_list_entry_rec& row) {
  row = device_list_entry_rec{};
  row.is_directory = 0xFF;
  copy_device_text(row.name, sizeof row.name, "..");
  copy_device_text(row.details, sizeof row.details, "<DIR>");
}

// 0 when every level of a directory ("A\B\", below a device root) may join
// a path; -1 for a level that is empty, "." or "..", too long or holds a
// separator or a control character.
int16_t check_directory_text(const char* directory) {
  // An empty directory passes, as it means the device root. "A\B\" is checked as "A" and "B";
  // after the last backslash p stands on the terminator and the loop ends.
  const char* p = directory;
  while (*p) {
    const char* end = std::strchr(p, '\\');
    if (!end) end = p + std::strlen(p);
    const int32_t length = int32_t(end - p);
    // The length is capped at 255 before the cast, so a very long level can't wrap to a small or
    // negative int16_t. A doubled backslash gives length 0 and is refused.
    if (length == 0 || check_outside_name(p, int16_t(length > 255 ? 255 : length)) < 0) return -1;
    p = *end ? end + 1 : end;
  }
  return 0;
}

// Root (DOS form) + directory + tail into out: 0, or -1 when the directory is
// not a sound path or the whole does not fit.
int16_t build_pattern(char* out, size_t size, int16_t device, const char* directory, const char* tail) {
  char root[32];
  // The tail is not checked here: callers pass a fixed pattern, an empty string or a name that has
  // already gone through check_outside_name.
  if (device_root_path(device, root, sizeof root, 0) < 0 || check_directory_text(directory) < 0) return -1;
  const size_t a = std::strlen(root), b = std::strlen(directory), c = std::strlen(tail);
  // Equality fails too, because the terminator needs a byte. "C:\FILESTOR\" + "A\" + "*.*" is 12 +
  // 2 + 3 = 17 characters and needs 18 bytes.
  if (a + b + c >= size) return -1;
  std::memcpy(out, root, a);
  std::memcpy(out + a, directory, b);
  std::memcpy(out + a + b, tail, c + 1);
  return 0;
}

// The first blank-separated words of text after position from.
int16_t split_words(const char* text, char words[][40], int16_t limit) {
  int16_t count = 0;
  const char* p = text;
  while (*p && count < limit) {
    while (*p == ' ') ++p;
    // Trailing blanks end the text here and add no empty word.
    if (!*p) break;
    int n = 0;
    while (*p && *p != ' ') {
      // A word is cut at 39 characters but p still moves to its end, so the remainder is not taken
      // for the next word.
      if (n < 39) words[count][n++] = *p;
      ++p;
    }
    words[count++][n] = 0;
  }
  return count;
}

// One entry of the running find as a row (the entry's own name and columns).
// 0 stored, 1 left out (a name that may not join a path), -1 no entry.
int16_t read_entry_row(device_list_entry_rec& row, const char* previous_name) {
  row = device_list_entry_rec{};
  if (!long_entries()) {
    // The short DOS line: a 12-column name, then size or "<DIR>", date, time.
    char text[160];
    if (read_directory_entry_text(text, sizeof text) <= 0) return -1;
    char name[13];
    std::snprintf(name, sizeof name, "%.12s", text);
    // Only the trailing padding goes. Blanks between name and extension stay, and
    // join_name_extension deals with them later.
    for (int i = int(std::strlen(name)) - 1; i >= 0 && name[i] == ' '; --i) name[i] = 0;
    char words[4][40] = {};
    // A line of 12 characters or fewer has no columns; the zeroed words then print as blanks and
    // give size 0.
    const int16_t count = std::strlen(text) > 12 ? split_words(text + 12, words, 4) : 0;
    // ".." is exempt because the name check refuses it, yet the listing needs it as the way up.
    if (check_outside_name(name, int16_t(std::strlen(name))) < 0 && std::strcmp(name, "..") != 0) return 1;
    copy_device_text(row.name, sizeof row.name, name);
    if (std::strcmp(words[0], "<DIR>") == 0) {
      row.is_directory = 0xFF;
    } else {
      row.size = std::atoi(words[0]);
    }
    // The columns of the line; what does not fit the details is cut (shown only).
    char details[200];
    std::snprintf(details, sizeof details, " %10s %10s %5s%s", words[0], words[1], words[2], count > 3 ? words[3] : "");
    copy_device_text(row.details, sizeof row.details, details);
    return 0;
  }
  directory_entry_rec entry{};
  int16_t r = 0;
  // Only a repeat of the previous name is asked again; a failed read leaves the loop at once. A
  // name that still repeats after 11 attempts, about 110 ticks, is accepted as an entry of its
  // own.
  for (int16_t attempt = 0; attempt < entry_attempts; ++attempt) {
    r = read_directory_entry(&entry);
    if (r != 1 || std::strcmp(entry.name, previous_name) != 0) break;
    wait_ticks_here(entry_pause_ticks);
  }
  if (r != 1) return -1;
  // The bounded length covers a name that fills its field without a terminator.
  const int16_t length = int16_t(strnlen(entry.name, sizeof entry.name));
  // A name that fills its row or would leave the directory is left out.
  if (std::strcmp(entry.name, "..") != 0 && (length >= int16_t(sizeof row.name) || check_outside_name(entry.name, length) < 0))
    return 1;
  if (length >= int16_t(sizeof row.name)) return 1;
  copy_device_text(row.name, sizeof row.name, entry.name);
  char details[64];
  std::snprintf(details, sizeof details, " %10s %10s %5s", entry.size, entry.date, entry.time);
  copy_device_text(row.details, sizeof row.details, details);
  row.size = std::atoi(entry.size);
  // The size column of a directory holds a text starting with '<' in place of a number.
  if (entry.size[0] == '<') {
    row.is_directory = 0xFF;
    row.size = 0;
  }
  return 0;
}

// "Onnnnn" of a program number: the number + 100000 with its first digit made 'O'.
void format_program_name(char* out, size_t size, int32_t number, int32_t offset) {
  // Adding 100000 supplies the leading zeros: 1234 becomes 101234 and then "O01234". The modulo
  // keeps the result within six digits.
  char digits[16];
  std::snprintf(digits, sizeof digits, "%6ld", long((number + 100000) % 1000000));
  digits[0] = 'O';
  char comment[64];
  get_program_comment(comment, offset);
  std::snprintf(out, size, "%s %s", digits, comment);
}

bool is_hidden_number(int32_t number) { return number >= 9000 && number <= 9999; }

}  // namespace

// --- devices, paths and names ---

int16_t device_root_path(int16_t type, char* out, size_t size, int16_t form) {
  // A bad type returns -1 and leaves out unwritten, so the caller must test the result before
  // using the path.
  if (type < 0 || type >= device_type_count) return -1;
  copy_device_text(out, size, form == 1 ? slash_roots[type] : dos_roots[type]);
  return 0;
}

void append_share_prefix(char* path, size_t size) {
  // 'F' is the first letter of the net share's DOS root. A path in slash form starts with '/' and
  // is left unchanged.
  if (get_setting(SETTING_NETWORK_TYPE) != 1 || path[0] != 'F') return;
  // The trailing part is cut off in a copy, so the stored setting keeps its text. With the share
  // "JOBS", "F:\" becomes "F:\JOBS\".
  char share[sizeof network_share_path];
  std::snprintf(share, sizeof share, "%s", network_share_path);
  share[get_trimmed_length(share)] = 0;
  const size_t used = std::strlen(path);
  if (used < size) std::snprintf(path + used, size - used, "%s\\", share);
}

const char* get_device_title(int16_t type) {
  if (type < 0 || type >= device_list_count) return "";
  if (type == DEVICE_USB && !board_type_4() && file_board_version_major >= 6 && file_board_version_major <= 9)
    return get_setup_page_text(title_zip_drive);
  return get_setup_page_text(title_texts[type]);
}

// The label changes to the zip drive text for every board version below 10, while get_device_title
// does so only for versions 6 to 9 and not for board type 4.
void get_device_label(int16_t type, char* out, size_t size) {
  if (type == 5 || type == 6) {
    copy_device_text(out, size, "         ");
  } else if (type < 0 || type >= device_list_count) {
    copy_device_text(out, size, "ERR-getDeviceName");
  } else if (type == DEVICE_USB && file_board_version_major < 10) {
    copy_device_text(out, size, get_setup_page_text(label_zip_drive));
  } else {
    copy_device_text(out, size, get_setup_page_text(label_texts[type]));
  }
}

// The hard drive stands for a destination not chosen yet.
static void default_destination() {
  // Device 0 in the destination means "not chosen". The directory is emptied with it, since text
  // left there would not belong to the hard drive. Functions that look like plain queries, such as
  // get_device_directory_path, change the transfer record through this call.
  if (file_transfer_state.destination_device != 0) return;
  file_transfer_state.destination_device = DEVICE_HARD_DRIVE;
  file_transfer_state.destination_directory[0] = 0;
}

void get_device_directory_path(char* out, size_t size) {
  default_destination();
  char label[64];
  get_device_label(file_transfer_state.destination_device, label, sizeof label);
  // The precision stops the read at the end of the array, even if the directory fills it without a
  // terminator.
  std::snprintf(out, size, "%s%.*s", label, int(sizeof file_transfer_state.destination_directory),
                file_transfer_state.destination_directory);
}

// Shows the message of a failed find-first: no medium, no answer.
static void show_find_failure(int32_t result) {
  // Other failures show nothing; the caller still gets the number and has to handle it.
  if (result == -16) show_message(get_message_text(MESSAGE_DISK_NOT_IN_DRIVE), 0);
  if (result == -999) show_message(get_message_text(MESSAGE_NOT_FOUND), 0);
}

// Looks up the name typed in the input line and returns the board's find-first answer, 0 when the
// file exists. A refused name or path also gives -1, without asking the board.
int32_t resolve_device_file_name(int16_t to_destination) {
  char name[outside_name_limit + 1];
  const int16_t length = input_line_length;
  // The copy below has no bound of its own: it relies on this check to refuse a name longer than
  // outside_name_limit.
  if (length <= 0 || check_outside_name(input_line, length) < 0) return -1;
  std::memcpy(name, input_line, size_t(length));
  name[length] = 0;
  int16_t device;
  const char* directory;
  if (to_destination) {
    default_destination();
    device = file_transfer_state.destination_device;
    directory = file_transfer_state.destination_directory;
  } else {
    // Stored before the search, so the record keeps the typed name even when the file is not
    // found.
    copy_device_text(file_transfer_state.source_file_name, sizeof file_transfer_state.source_file_name, name);
    device = file_transfer_state.source_device;
    directory = file_transfer_state.source_directory;
  }
  char pattern[800];
  if (build_pattern(pattern, sizeof pattern, device, directory, name) < 0) return -1;
  const int32_t result = find_first_with_retry(pattern, device);
  show_find_failure(result);
  return result;
}

int32_t check_device_directory() {
  // Falls back to the source device when no destination is chosen; unlike the functions around it,
  // it does not set the hard drive as destination.
  const bool destination = file_transfer_state.destination_device != 0;
  const int16_t device = destination ? file_transfer_state.destination_device : file_transfer_state.source_device;
  const char* directory =
      destination ? file_transfer_state.destination_directory : file_transfer_state.source_directory;
  // Program memory is no device of the board: nothing is asked, so the
  // server's current path stays where the last device search left it.
  if (device == DEVICE_MEMORY) return 0;
  char pattern[800];
  if (build_pattern(pattern, sizeof pattern, device, directory, "") < 0) return -1;
  const int32_t result = find_first_file(pattern, 0);
  show_find_failure(result);
  return result;
}

// Asks the board nothing: it judges the rows left by the last listing of the destination device.
int16_t check_destination_reply() {
  default_destination();
  const int16_t device = file_transfer_state.destination_device;
  if (device >= device_list_count) return 0;
  return check_device_reply(device, &device_lists[device], nullptr);
}

// Returns 1 for a device that is not mounted, 2 for a refused permission and 0 for an ordinary
// entry. A hit also sets entry_count to 0, so the reply is not counted as a file.
int16_t check_device_reply(int16_t device, device_list_rec* list, const char* text) {
  if (!long_entries() || device == DEVICE_MEMORY) return 0;
  if (!text) text = list->rows[1].name;
  int16_t result = 0;
  // Only 17 characters are compared, so the end of each reply does not matter: "SERVER_PERMISSION"
  // is already the whole compared part of the second one.
  if (std::strncmp(text, reply_not_mounted, 17) == 0) result = 1;
  else if (std::strncmp(text, reply_server_permission, 17) == 0 || std::strncmp(text, reply_directory_permission, 17) == 0)
    result = 2;
  if (result) list->entry_count = 0;
  return result;
}

int32_t find_first_with_retry(const char* pattern, int16_t device) {
  int32_t result = find_first_file(pattern, 0);
  // Any non-zero answer is retried, a missing medium included, so an empty floppy drive costs two
  // searches and the pause before the failure is reported.
  if (result != 0 && (device == DEVICE_FLOPPY || device == DEVICE_USB)) {
    wait_ticks_here(retry_pause_ticks);
    result = find_first_file(pattern, 0);
  }
  return result;
}

// Rewrites a padded name in place: "PART    NC" becomes "PART.NC". Text after the extension is
// dropped, and a name with no blank, or only trailing ones, stays as it is. The result is never
// longer than the input.
void join_name_extension(char* name) {
  if (!board_type_4()) return;
  char* blank = std::strchr(name, ' ');
  if (!blank) return;
  char* extension = blank;
  while (*extension == ' ') ++extension;
  if (!*extension) return;
  char* extension_end = std::strchr(extension, ' ');
  const size_t extension_length = extension_end ? size_t(extension_end - extension) : std::strlen(extension);
  *blank = '.';
  // Source and target can overlap, as with a one-character gap or a long extension, hence memmove.
  std::memmove(blank + 1, extension, extension_length);
  blank[1 + extension_length] = 0;
}

// A path that does not fit is cut without notice, and a size of 0 writes nothing.
void to_forward_slashes(char* out, size_t size, const char* path) {
  size_t i = 0;
  for (; path[i] && i + 1 < size; ++i) out[i] = path[i] == '\\' ? '/' : path[i];
  if (size) out[i] = 0;
}

// Returns 1 for a refused name, not -1 as check_outside_name does. An empty name passes here;
// check_command_name tests for that itself.
int16_t check_file_name(const char* name) {
  if (name[0] == '.' || std::strpbrk(name, "/,[]")) {
    show_message("FILE NAME INVALID", 0);
    return 1;
  }
  return 0;
}

int16_t check_command_name(const char* name, int16_t quoted) {
  const int16_t length = int16_t(std::strlen(name));
  // The apostrophe closes the quotes the command texts put around names, and
  // '*' and '?' would make rm take the name as a pattern; unquoted, a blank or
  // a double quote would split the name into words that name other files.
  const char* refused = quoted ? "'*?" : "'*? \"";
  if (length == 0 || check_outside_name(name, length) != 0 || std::strpbrk(name, refused)) {
    show_message("FILE NAME INVALID", 0);
    return 1;
  }
  // Adds the refusal of a leading dot, comma and square brackets. Each path shows the message
  // once.
  return check_file_name(name);
}

int16_t check_memory_locked() {
  // The switch bit works inverted: a clear bit means locked. The word counts only while
  // keypad_switches_valid is set, so an absent keypad does not lock memory.
  const bool interface_locked = keypad_switches_valid != 0 &&
                                (keypad_switch_word.load(std::memory_order_relaxed) & KEYPAD_MEMORY_LOCK) == 0;
  if (get_setting(SETTING_PROG_MEMORY_LOCK) == 0 && !interface_locked) return 0;
  show_message(get_message_text(MESSAGE_MEMORY_LOCKED), 0);
  // The typed text goes too, so a refused command has to be typed again.
  clear_input_line();
  return -1;
}

// --- listings ---

void clear_device_lists(int16_t device) {
  // Device -1 clears every list. Directory, page, cursor and open_error are kept, so the next read
  // returns to the same place.
  for (int16_t d = 0; d < device_list_count; ++d) {
    if (device != -1 && device != d) continue;
    clear_rows(device_lists[d]);
    device_lists[d].entry_count = 0;
  }
}

// With indexes 5 to 7 hidden, rows 0 to 4 map to themselves and row 5 becomes index 5 + 3 = 8.
// This needs the hidden programs to lie next to each other in the table.
int16_t memory_row_to_index(int16_t row) {
  if (hidden_first_index != 0 && hidden_last_index != 0 && row >= hidden_first_index)
    return int16_t(row + (hidden_last_index - hidden_first_index + 1));
  return row;
}

// The inverse of memory_row_to_index: with 5 to 7 hidden, index 8 gives row 5, and index 6 gives
// -1 because it has no row.
int16_t memory_index_to_row(int16_t index) {
  if (hidden_first_index == 0 || hidden_last_index == 0 || index < hidden_first_index) return index;
  if (index <= hidden_last_index) return -1;
  return int16_t(index - (hidden_last_index - hidden_first_index + 1));
}

int16_t list_memory_programs() {
  device_list_rec& list = device_lists[DEVICE_MEMORY];
  const int16_t count = program_count;
  program_list_rows = count;
  // Worked out afresh on each listing, since the lock setting and the program table may have
  // changed; the row and index conversions depend on these two words.
  hidden_first_index = hidden_last_index = 0;
  const bool lock = get_setting(SETTING_9XXX_PROGS_EDIT_LOCK) != 0;
  if (lock) {
    for (int16_t i = 1; i < count; ++i) {
      if (!is_hidden_number(program_numbers[i])) continue;
      if (hidden_first_index == 0) hidden_first_index = i;
      hidden_last_index = i;
    }
  }
  // An index outside the table is put back to 1 in the shared word, before set_active_program
  // below uses it.
  if (current_program < 0 || current_program >= count) current_program = 1;
  clear_rows(list);
  int16_t filled = 0;
  // Row 0 of the first page is free for "..", because listed programs are numbered from 1.
  if (list.page_start == 0) {
    set_dotdot_row(list.rows[0]);
    filled = 1;
  }
  int16_t listed = 0;
  for (int16_t i = 1; i < count; ++i) {
    const int32_t number = program_numbers[i];
    // Ending the loop here relies on the table being in ascending order of program number.
    if (number > highest_listed_program) break;
    if (lock && is_hidden_number(number)) continue;
    ++listed;
    // Programs off the page are still counted. With page_start 20, the 21st listed program lands
    // in row 1 and the 19th gives -1 and is skipped.
    const int16_t row = int16_t(listed - list.page_start);
    if (row < 0 || row >= device_page_rows) continue;
    device_list_entry_rec& entry = list.rows[row];
    format_program_name(entry.name, sizeof entry.name, number, program_offsets[i]);
    ++filled;
  }
  // Counts programs only. The ".." and ALL rows are left out, which is why the list keys add 2 for
  // memory.
  list.entry_count = listed;
  // The ALL row follows the last program and may fall on a later page: with 40 programs it is
  // overall row 41.
  const int16_t all_row = int16_t(listed + 1 - list.page_start);
  if (all_row >= 0 && all_row < device_page_rows) {
    copy_device_text(list.rows[all_row].name, sizeof list.rows[all_row].name, get_label_text(label_all_row));
    ++filled;
  }
  // While a file is active in FNC, listing memory must not replace it as the active program.
  if (fnc_active != 1) set_active_program(DEVICE_MEMORY, current_program, "", "");
  return filled;
}

// Returns the number of rows filled, -1 when the device can't be listed, or -4 when the walk broke
// off. The page starts at list->page_start, which the caller sets beforehand.
int16_t read_device_listing(int16_t device, device_list_rec* list, int16_t rows, int16_t dirs_only) {
  if (device == DEVICE_MEMORY) {
    // The memory branch works on device_lists[DEVICE_MEMORY] itself; the list pointer, rows and
    // dirs_only have no effect.
    clear_device_lists(DEVICE_MEMORY);
    return list_memory_programs();
  }
  // The list has device_page_rows rows, so a larger request is reduced to that.
  if (rows > device_page_rows) rows = device_page_rows;
  char pattern[600];
  if (file_board_version_major == 11 && device == DEVICE_FLOPPY &&
      (last_listed_device == DEVICE_MEMORY || last_listed_device == DEVICE_FLOPPY)) {
    device_root_path(DEVICE_HARD_DRIVE, pattern, sizeof pattern, 0);
    // The answer is dropped; the search is made for its effect on the board, and the find-first
    // below then takes its place.
    find_first_file(pattern, 0);
  }
  if (board_type_4() && usb_state != int8_t(usb_state_ready)) {
    // While open_error is set, run_device_list_tab passes no key to the listing.
    list->open_error = 1;
    return -1;
  }
  const bool floppy = device == DEVICE_FLOPPY;
  // From here on every return goes through progress(100), the one call that ends the display with
  // a last argument of 1. A new early return must do the same.
  if (floppy) show_disk_progress(100, 171, 20, 100, 0);
  auto progress = [&](int32_t percent) {
    if (floppy) show_disk_progress(100, 171, percent, 100, percent >= 100 ? 1 : 3);
  };
  list->entry_count = 0;
  // Stays -1 if the path is unsound, so a bad directory takes the same exit as a device that does
  // not open.
  int32_t answer = -1;
  if (build_pattern(pattern, sizeof pattern, device, list->directory, "*.*") == 0) answer = find_first_with_retry(pattern, device);
  progress(40);
  if (answer == -16 || answer == -99 || answer == -1) {
    progress(100);
    show_message("COULD NOT ACCESS DEVICE", 0);
    // The directory is emptied so that the next attempt starts at the root.
    list->directory[0] = 0;
    list->entry_count = 0;
    list->open_error = 1;
    clear_rows(*list);
    return -1;
  }
  // Other negative answers on this board type still give a ".." row, so the operator has a row to
  // leave by.
  if (board_type_4() && answer < 0) {
    progress(100);
    clear_rows(*list);
    set_dotdot_row(list->rows[0]);
    list->entry_count = 1;
    return 1;
  }
  // With dirs_only the old rows stay behind the new ones, so the caller must go by the returned
  // number and not by an empty name.
  if (!dirs_only) clear_rows(*list);
  // Entries before the page: board type 4 lists ".." itself inside a directory.
  int32_t skip = list->page_start;
  int16_t count = 0;
  if (board_type_4()) {
    count = 1;
    // Both cases reach the page with count equal to page_start. For page_start 20, inside a
    // directory 21 entries are skipped and count goes from -1 to 20; at the root 19 are skipped
    // and it goes from 1 to 20.
    if (list->page_start > 0) {
      if (list->directory[0]) {
        skip = list->page_start + 1;
        count = -1;
      } else {
        skip = list->page_start - 1;
      }
    }
  }
  char name[sizeof(directory_entry_rec::name)];
  // Only entries that may be listed count: the pages then join up.
  auto listable = [&]() {
    // Must apply the same name rule as read_entry_row. If the two differed, an entry could be
    // counted but not shown, and neighbouring pages would overlap or leave a gap.
    if (!long_entries()) return true;
    if (read_directory_name(name) != 1) return true;
    const int16_t length = int16_t(strnlen(name, sizeof name));
    return std::strcmp(name, "..") == 0 ||
           (length < int16_t(sizeof(device_list_entry_rec::name)) && check_outside_name(name, length) == 0);
  };
  for (int32_t skipped = 0; skipped < skip;) {
    if (listable()) {
      ++skipped;
      ++count;
    }
    // Also moves on after the last skipped entry, so the find stands on the first entry of the
    // page when the loop ends.
    answer = find_next_file("");
    if (answer != 0) {
      progress(100);
      // The directory ended before the page did. The list goes back to its start, except after a
      // -4 from the board, which keeps page and cursor.
      if (answer != -4) list->page_start = list->cursor_row = 0;
      return -4;
    }
  }
  progress(60);
  const bool first_page = list->page_start == 0;
  int16_t filled = 0;
  char previous[sizeof(device_list_entry_rec::name)] = "";
  bool first_entry = true;
  while (filled < rows && answer == 0) {
    device_list_entry_rec row;
    const int16_t r = read_entry_row(row, previous);
    if (r < 0) break;
    if (r == 0) {
      // A device state can come in place of the first entry. The name is passed directly because
      // the list's rows are not filled yet.
      if (first_entry && check_device_reply(device, list, row.name) != 0) {
        progress(100);
        return -1;
      }
      first_entry = false;
      bool keep = true;
      // The short-line boards need the ".." row made here, as the first row of the first page.
      if (!long_entries() && first_page && filled == 0) {
        if (list->directory[0]) {
          // Inside a directory the first line becomes the ".." row.
          set_dotdot_row(list->rows[filled++]);
          ++count;
          keep = false;
        } else {
          // At the root the row is added and the entry kept, so one entry can take two rows; the
          // test of filled against rows below covers this.
          set_dotdot_row(list->rows[filled++]);
          ++count;
        }
      }
      // On short-line boards filled is already 1 at this point, so no second ".." row appears.
      if (keep && dirs_only && first_page && filled == 0 && row.name[0] != '.' && row.name[1] != '.') {
        set_dotdot_row(list->rows[filled++]);
        ++count;
      }
      if (keep && dirs_only && row.is_directory == 0) keep = false;
      if (keep && filled < rows) {
        if (row.is_directory == 0) join_name_extension(row.name);
        copy_device_text(previous, sizeof previous, row.name);
        list->rows[filled++] = row;
        ++count;
      }
    }
    // Runs for left-out entries as well; without it the loop would read the same entry again.
    answer = find_next_file("");
  }
  progress(80);
  // The rest of the directory is counted.
  while (answer == 0) {
    if (listable()) ++count;
    answer = find_next_file("");
  }
  if (board_type_4() && count == 0) set_dotdot_row(list->rows[0]);
  progress(100);
  last_listed_device = device;
  list->entry_count = count;
  if (answer == -4) return -4;
  if (count < list->page_start) list->page_start = list->cursor_row = 0;
  return filled;
}

// Returns -1 for ".." at the root (leave the list), 0 for a file, and 1 or 2 when the caller
// should read the listing again. Rows, page and cursor are left for the caller to reset.
int16_t enter_directory(int16_t device) {
  if (device < 0 || device >= device_list_count) return 2;
  device_list_rec& list = device_lists[device];
  const device_list_entry_rec& row = list.rows[list.cursor_row];
  size_t length = strnlen(list.directory, sizeof list.directory);
  if (std::strcmp(row.name, "..") == 0) {
    // The directory is either empty or ends in a backslash. Going up from "A\B\" first drops the
    // closing backslash, then cuts back to the one before, leaving "A\"; from "A\" it leaves the
    // empty root.
    if (length == 0) return -1;
    if (list.directory[length - 1] != '\\') return 2;
    // Back to the level before: the previous "\" ends the directory.
    list.directory[--length] = 0;
    while (length > 0 && list.directory[length - 1] != '\\') list.directory[--length] = 0;
    return 2;
  }
  if (row.name[0] == 0) return 2;
  if (row.is_directory == 0) return 0;
  const size_t name_length = strnlen(row.name, sizeof row.name);
  // Sound form: only a name that stays one level below joins the directory.
  if (check_outside_name(row.name, int16_t(name_length)) < 0) return 2;
  // The sum leaves out the closing backslash and the terminator, so the directory array needs
  // device_path_limit + 2 bytes.
  if (length + name_length > size_t(device_path_limit)) {
    show_message("PATH IS TOO LONG", 0);
    return 1;
  }
  std::memcpy(list.directory + length, row.name, name_length);
  list.directory[length + name_length] = '\\';
  list.directory[length + name_length + 1] = 0;
  return 1;
}

// Finds the first row containing the text, in either case, and returns -1, or 0 if there is none.
// It starts at the first page, so repeating a search finds the same row. Memory rows carry the
// program comment in their name, so comments are searched too.
int16_t search_device_listing(int16_t device, device_list_rec* list, const char* text) {
  show_message(get_message_text(MESSAGE_SEARCHING), 0);
  char wanted[128];
  copy_device_text(wanted, sizeof wanted, text);
  // The cast to uint8_t is needed because toupper is undefined for negative char values.
  for (char* p = wanted; *p; ++p) *p = char(std::toupper(uint8_t(*p)));
  const int16_t old_page = list->page_start;
  const int16_t old_row = list->cursor_row;
  list->page_start = 0;
  bool ended = false;
  while (!ended && !operator_aborted()) {
    const int16_t rows = read_device_listing(device, list, device_page_rows, 0);
    // A failed read and a page past the end both stop the search here, which then counts as not
    // found.
    if (rows <= 0) break;
    for (int16_t r = 0; r < device_page_rows; ++r) {
      const char* name = list->rows[r].name;
      if (name[0] == 0) {
        ended = true;
        break;
      }
      char upper[sizeof(device_list_entry_rec::name)];
      copy_device_text(upper, sizeof upper, name);
      for (char* p = upper; *p; ++p) *p = char(std::toupper(uint8_t(*p)));
      if (std::strstr(upper, wanted)) {
        list->cursor_row = r;
        show_message("", 0);
        // The rows already hold the page with the match, so no further read is needed.
        return -1;
      }
    }
    list->page_start = int16_t(list->page_start + device_page_rows);
  }
  show_message(get_message_text(MESSAGE_NOT_FOUND), 0);
  // The search has overwritten the rows with other pages, so the old position is restored and its
  // page read again. An operator abort ends here as well.
  list->page_start = old_page;
  list->cursor_row = old_row;
  read_device_listing(device, list, device_page_rows, 0);
  return 0;
}

// Returns the length of the text, or 0 when all 11 attempts, one tick apart, brought no entry.
int16_t read_directory_entry_text(char* out, size_t size) {
  if (size == 0) return 0;
  out[0] = 0;
  for (int16_t attempt = 0; attempt < entry_attempts; ++attempt) {
    if (!long_entries()) {
      char name[sizeof(directory_entry_rec::name)];
      if (read_directory_name(name) == 1) {
        copy_device_text(out, size, name);
        break;
      }
    } else {
      directory_entry_rec entry{};
      if (read_directory_entry(&entry) == 1) {
        std::snprintf(out, size, "%-38s %10s %10s %5s", entry.name, entry.size, entry.date, entry.time);
        break;
      }
    }
    wait_ticks_here(1);
  }
  return int16_t(std::strlen(out));
}

// Fills out and sizes with the language files of work_directory and returns how many there are.
// Both arrays need room for language_entry_limit entries.
int16_t list_directory_files(int16_t device, char (*out)[language_entry_size], int32_t* sizes, int16_t filter) {
  char pattern[800];
  int32_t first = -1;
  if (build_pattern(pattern, sizeof pattern, device, file_transfer_state.work_directory, "*.*") == 0)
    first = find_first_file(pattern, 0);
  if (first == -16) show_message(get_message_text(MESSAGE_DISK_NOT_IN_DRIVE), 0);
  if (first == -999) {
    current_key = 0;
    show_message(get_message_text(MESSAGE_NOT_FOUND), 0);
    return 0;
  }
  if (first != 0) {
    if (first == -1) show_message(get_message_text(MESSAGE_FILE_NOT_FOUND), 0);
    // This failure is returned as one line with size 0, so a result of 1 does not prove that a
    // file was found.
    copy_device_text(out[0], language_entry_size, "FILE NOT FOUND");
    sizes[0] = 0;
    return 1;
  }
  int16_t kept = 0;
  int32_t answer = 0;
  // Counts the entries read, not those kept, so kept can't pass the limit either; files after that
  // many entries are not looked at.
  for (int16_t n = 0; n < language_entry_limit && answer == 0; ++n) {
    char text[200];
    // Stays -1 when the reply has no size that is read here, as with short lines on boards other
    // than type 4.
    int32_t size = -1;
    char name[sizeof(directory_entry_rec::name)] = "";
    if (long_entries()) {
      directory_entry_rec entry{};
      if (read_directory_entry(&entry) != 1) break;
      copy_device_text(name, sizeof name, entry.name);
      size = parse_right_aligned_number(entry.size);
    } else {
      if (read_directory_entry_text(text, sizeof text) <= 0) break;
      std::snprintf(name, sizeof name, "%.12s", text);
      for (int i = int(std::strlen(name)) - 1; i >= 0 && name[i] == ' '; --i) name[i] = 0;
      if (board_type_4() && std::strlen(text) > 13) {
        char words[1][40] = {};
        split_words(text + 13, words, 1);
        size = parse_right_aligned_number(words[0]);
      }
    }
    // Moves on before the checks, so that their continue does not leave the find on the same
    // entry.
    answer = find_next_file("");
    // A language file's name has 12 characters at most: a longer one is left
    // out rather than cut to a name that may open another file.
    const int16_t length = int16_t(std::strlen(name));
    if (length == 0 || length > 12 || check_outside_name(name, length) < 0) continue;
    char line[language_entry_size];
    // Padding to 12 columns makes characters 5 and 6 exist for short names too, where they read as
    // blanks.
    std::snprintf(line, sizeof line, "%-12s", name);
    if (!find_language_code(line[5], line[6], filter) || !check_file_version(line, filter)) continue;
    copy_device_text(out[kept], language_entry_size, line);
    sizes[kept] = size;
    ++kept;
  }
  return kept;
}

// --- routines of the listings that nothing calls ---

int16_t trim_trailing_blanks(char* text, int16_t position) {
  // Returns the index of the last character kept, or -1 when everything up to position was blank.
  int16_t i = position;
  for (; i >= 0 && text[i] == ' '; --i) text[i] = 0;
  return i;
}

void format_long_file_name(char* out, size_t size, const char* name) {
  const size_t length = std::strlen(name);
  char shown[40];
  // A long name is shown as 27 + 5 dots + its last 5 characters = 37, exactly the width of the
  // first column.
  if (length >= 38)
    std::snprintf(shown, sizeof shown, "%.27s.....%s", name, name + length - 5);
  else
    copy_device_text(shown, sizeof shown, name);
  const char* tail = length >= 25 ? name + length - 25 : " ";
  std::snprintf(out, size, "%-37s %23s", shown, tail);
}

int16_t memory_row_program_index(const char* name) {
  if (!name) {
    const device_list_rec& list = device_lists[DEVICE_MEMORY];
    name = list.rows[list.cursor_row].name;
  }
  // Takes the first run of digits: "O01234 (PART 2)" gives 1234, as the blank ends the run. A row
  // without digits, such as "..", gives -1.
  int32_t number = 0;
  bool digits = false;
  for (const char* p = name; *p; ++p) {
    if (*p >= '0' && *p <= '9') {
      number = number * 10 + (*p - '0');
      digits = true;
      if (number > highest_listed_program) return -1;
    } else if (digits) {
      break;
    }
  }
  return digits ? find_program(number) : -1;
}

// --- start-up ---

void reset_transfer_globals() {
  fnc_active = 0;
  system_command_pending = 0;
}

void init_device_manager() {
  file_transfer_state_rec& s = file_transfer_state;
  s.words[0] = s.words[1] = 0;
  s.source_device = s.destination_device = 0;
  s.spare_bytes[0] = s.spare_bytes[1] = 0;
  s.spare_words[0] = s.spare_words[1] = 0;
  s.work_directory[0] = 0;
  s.source_file_name[0] = 0;
  s.source_directory[0] = 0;
  s.destination_directory[0] = 0;
  s.device_enables[0] = 1;
  for (int i = 1; i <= 7; ++i) s.device_enables[i] = 0;
  // Has to follow the loop, which would otherwise set these two entries back to 0.
  s.device_enables[5] = s.device_enables[6] = 3;
}

void reset_device_listing_words() {
  device_status_state = 0;
  // Stored as -1, which matches neither of the states 0 and 2 that the list code tests for.
  usb_state = int8_t(0xFF);
  std::memset(device_enables_now, 0, sizeof device_enables_now);
  std::memset(device_tab_map, 0xFF, sizeof device_tab_map);
  current_device = 0;
  // Names no device, so the first floppy listing after a reset makes no preparatory search on the
  // hard drive.
  last_listed_device = -1;
  std::memset(device_lists, 0, sizeof device_lists);
  for (int16_t d = 0; d < device_list_count; ++d) device_lists[d].label = nullptr;
  hidden_first_index = 0;
  hidden_last_index = 0;
}

// Ends the text with a terminator whenever size is not 0, cuts what does not fit, and turns a null
// text into an empty one. The source may lack a terminator within the first size - 1 characters,
// but must not overlap out.
void copy_device_text(char* out, size_t size, const char* text) {
  if (size == 0) return;
  const size_t n = text ? strnlen(text, size - 1) : 0;
  if (n) std::memcpy(out, text, n);
  out[n] = 0;
}
