// Drives and paths of the file server: the board's drive letters and their
// host folders, board path -> host path mapping, the jail that keeps every
// path inside its drive folder (lexical "..", no drive colons, links checked
// with the real path), names looked up without regard to case, the server's
// current device and directory, and the small string routines of the board.
// Runs on the file-server thread.
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "emulator/file_server.h"
#include "emulator/file_server_files.h"

// Turns board paths into host files in three steps: map_drive_path rewrites the path in place as a
// host folder name plus the rest, resolve_host_path finds the spelling on disk and refuses what
// leaves the drive, and the open functions go down from the drive folder's descriptor, so a link
// put in place after the check is not followed. The rest keeps the current directory in two text
// forms, which set_current_dir changes together, and builds file names from the board's fixed
// layout. The global buffers carry the chosen path and name from one command to the next, without
// a lock.
char file_server_global_path[256];
char file_server_current_dir[256];
char file_server_current_dir_unix[256];
char file_server_file_name[256];
// Host form of the file the block transfers last tried to read, test or create.
// delete_transfer_file resolves this text again, so a delete acts on whatever was recorded last.
char file_server_last_path[256];
// Nonzero: names come from the fixed 8+3 field and block reads look in the current directory.
// Zero: names come from the request's free text, and block reads take the global path as the whole
// file path.
uint8_t fixed_name_mode;

// One row per drive: letter, host folder, board roots in both forms.
struct drive_row {
  char letter;
  const char* folder;
  // select_device copies this text into fixed_name, so device_letter_of_name must recognise it as
  // a device.
  const char* device_name;
  // Must end in a separator: current_names skips exactly this many characters to reach the first
  // directory name.
  const char* root_board;
  const char* root_unix;
};

// The harddrive folder stands for C:\FILESTOR itself, so "C:\FILESTOR\X" and "C:\X" both map to X
// directly inside it.
static constexpr drive_row drive_table[] = {
    {'A', "floppy", "FLOPPY", "A:\\", "/mnt/A/"},
    {'C', "harddrive", "HARD", "C:\\FILESTOR\\", "/mnt/C/FILESTOR/"},
    {'E', "usb", "ZIP", "E:\\", "/mnt/E/"},
    {'F', "network", "NET", "F:\\", "/mnt/F/"},
};

static const drive_row* drive_of(char letter) {
  for (const drive_row& d : drive_table)
    if (d.letter == letter) return &d;
  return nullptr;
}

const char* drive_folder_of(char letter) {
  const drive_row* d = drive_of(letter);
  return d ? d->folder : nullptr;
}

static bool starts_with_nocase(const char* text, const char* prefix) {
  return strncasecmp(text, prefix, std::strlen(prefix)) == 0;
}

// Position is where the drive letter stands: 5 for "/mnt/C/...", 0 for "C:\...". The result
// overwrites path, and the upper-case letter is returned; an unknown drive, a wrong form or a
// result that does not fit empties path and returns 0. Example: "/mnt/C/FILESTOR/x.nc" skips 15
// characters and the slash, giving "harddrive\x.nc".
char map_drive_path(char* path, size_t size, int position) {
  size_t length = strnlen(path, size);
  char letter = length > size_t(position) ? char(std::toupper(uint8_t(path[position]))) : 0;
  bool form_ok = position == 5 ? (starts_with_nocase(path, "/mnt/") && (length == 6 || path[6] == '/'))
                               : (length >= 2 && path[1] == ':');
  const drive_row* drive = form_ok ? drive_of(letter) : nullptr;
  if (!drive) {
    std::printf("WinCE path error %.*s\n", int(length), path);
    std::fflush(stdout);
    path[0] = 0;
    return 0;
  }
  const char* rest;
  if (position == 5) {
    rest = path + (length > 7 ? 7 : length);
    if (letter == 'C' && starts_with_nocase(path, "/mnt/C/FILESTOR") && (path[15] == '/' || path[15] == 0))
      rest = path + 15;
  } else {
    rest = path + 2;
    // The character after FILESTOR must end the name, or a sibling such as "C:\FILESTOR2" would
    // lose part of its own name.
    if (letter == 'C' && starts_with_nocase(path, "C:\\FILESTOR") && (path[11] == '\\' || path[11] == 0))
      rest = path + 11;
  }
  std::string host = std::string(drive->folder) + "\\";
  if (position == 5 && *rest == '/') ++rest;
  // With position 0 the rest keeps its leading backslash, so the text holds two in a row;
  // resolve_host_path skips the empty part between them.
  host += rest;
  if (position == 5) std::replace(host.begin(), host.end(), '/', '\\');
  if (host.size() + 1 > size) {
    path[0] = 0;
    return 0;
  }
  std::memcpy(path, host.c_str(), host.size() + 1);
  return letter;
}

// --- the jail ---

static std::string data_folder(const char* folder) {
  // Without a data root the drive folders are relative to the process's working directory.
  if (file_server_data_root[0] == 0) return folder;
  return std::string(file_server_data_root) + "/" + folder;
}

// Follows every link and needs the path to exist; an empty string means it could not be resolved.
static std::string real_path_of(const std::string& path) {
  char buffer[PATH_MAX];
  if (!realpath(path.c_str(), buffer)) return std::string();
  return buffer;
}

std::string drive_root_path(char letter) {
  const char* folder = drive_folder_of(letter);
  return folder ? real_path_of(data_folder(folder)) : std::string();
}

// A plain text comparison, so both paths must already be free of links and "..". The check for '/'
// after the root keeps "/data/usb2" from counting as inside "/data/usb".
bool inside_drive(const std::string& root, const std::string& path) {
  if (path == root) return true;
  return path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/';
}

// The name of dir's entry that matches name without regard to case; an exact
// match first, else the first match in name order; "" when none.
static std::string find_entry_nocase(const std::string& dir, const std::string& name) {
  struct stat st;
  // lstat, so a link counts as present even when its target is gone; the caller then judges the
  // link.
  if (lstat((dir + "/" + name).c_str(), &st) == 0) return name;
  DIR* d = opendir(dir.c_str());
  if (!d) return std::string();
  std::string best;
  while (dirent* e = readdir(d)) {
    // Keeping the smallest name makes the choice independent of the order in which readdir returns
    // entries.
    if (strcasecmp(e->d_name, name.c_str()) == 0 && (best.empty() || std::strcmp(e->d_name, best.c_str()) < 0))
      best = e->d_name;
  }
  closedir(d);
  return best;
}

// Empty parts are kept, and there is always at least one, so callers may read the first part
// unchecked: "usb\A\" gives "usb", "A" and "".
static void split_components(const char* text, std::vector<std::string>* parts) {
  std::string part;
  for (const char* p = text;; ++p) {
    if (*p == '\\' || *p == '/' || *p == 0) {
      parts->push_back(part);
      part.clear();
      if (*p == 0) break;
    } else {
      part += *p;
    }
  }
}

// Takes the form map_drive_path writes. A missing last name is still resolve_ok, with exists
// false, so that callers can create it; a missing folder before it is an error. With parent_only,
// path is the containing folder and last holds the final name without any lookup, which lets
// remove_command treat it as a pattern.
int resolve_host_path(const char* host_form, host_path_rec* out, bool parent_only) {
  out->root.clear();
  out->path.clear();
  out->last.clear();
  out->exists = false;
  std::vector<std::string> parts;
  split_components(host_form, &parts);
  const char* folder = nullptr;
  for (const drive_row& d : drive_table)
    if (parts[0] == d.folder) folder = d.folder;
  if (!folder) return resolve_no_drive;
  // Lexical normalisation: ".." steps back inside the drive only.
  std::vector<std::string> names;
  for (size_t i = 1; i < parts.size(); ++i) {
    const std::string& p = parts[i];
    if (p.empty() || p == ".") continue;
    if (p == "..") {
      // Stepping above the drive folder is an error rather than being held at the root.
      if (names.empty()) return resolve_escape;
      names.pop_back();
      continue;
    }
    if (p.find(':') != std::string::npos) return resolve_escape;  // an absolute part
    names.push_back(p);
  }
  out->root = real_path_of(data_folder(folder));
  if (out->root.empty()) return resolve_no_drive;
  // When the path names the drive folder itself, last stays empty, and remove_command refuses
  // that.
  if (parent_only && !names.empty()) {
    out->last = names.back();
    names.pop_back();
  }
  std::string current = out->root;
  out->exists = true;
  for (size_t i = 0; i < names.size(); ++i) {
    // Under parent_only no component counts as last, so each remaining name must be an existing
    // folder.
    bool last = i + 1 == names.size() && !parent_only;
    std::string found = find_entry_nocase(current, names[i]);
    if (found.empty()) {
      if (!last) return resolve_no_folder;
      // A new name keeps the caller's spelling, while the folders before it have the spelling
      // found on disk.
      out->path = current + "/" + names[i];
      out->exists = false;
      return resolve_ok;
    }
    std::string candidate = current + "/" + found;
    struct stat st;
    if (lstat(candidate.c_str(), &st) != 0) return resolve_no_folder;
    if (S_ISLNK(st.st_mode)) {
      std::string target = real_path_of(candidate);
      if (target.empty() || !inside_drive(out->root, target)) return resolve_escape;
      // A folder link is replaced by its target because open_beneath accepts no links on the way.
      // A link in last place stays as it is, so that deleting or renaming acts on the link and not
      // on its target.
      if (!last) candidate = target;
    }
    if (!last) {
      struct stat sd;
      if (stat(candidate.c_str(), &sd) != 0 || !S_ISDIR(sd.st_mode)) return resolve_no_folder;
    }
    current = candidate;
  }
  out->path = current;
  return resolve_ok;
}

// --- opening beneath a drive folder ---

bool jail_use_openat2 = true;

// path relative to root ("." for root itself); false when it is not below it.
static bool relative_below(const std::string& root, const std::string& path, std::string* rel) {
  if (path == root) {
    *rel = ".";
    return true;
  }
  if (root.empty() || !inside_drive(root, path)) return false;
  *rel = path.substr(root.size() + 1);
  return true;
}

// One component at a time from the drive folder's descriptor; every folder
// on the way and the last name are opened with O_NOFOLLOW.
static int walk_open(int dir_fd, const std::string& rel, int flags, mode_t mode) {
  // The caller owns dir_fd and it is never closed here; each descriptor opened on the way is
  // closed once the next one has been tried.
  int current = dir_fd;
  size_t start = 0;
  for (;;) {
    size_t slash = rel.find('/', start);
    std::string name = rel.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (name == "..") {
      if (current != dir_fd) close(current);
      errno = EXDEV;
      return -1;
    }
    int next;
    if (slash == std::string::npos)
      next = openat(current, name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
    else if (name.empty() || name == ".")
      next = current == dir_fd ? dup(current) : current;
    else
      next = openat(current, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // close may change errno, and the caller needs the one from the failed open.
    int saved = errno;
    if (current != dir_fd && next != current) close(current);
    errno = saved;
    if (next < 0 || slash == std::string::npos) return next;
    current = next;
    start = slash + 1;
  }
}

// Path must be absolute and already resolved, as resolve_host_path returns it; any link left in it
// makes the open fail. The caller owns the returned descriptor; on -1, errno tells why.
int open_beneath(const std::string& root, const std::string& path, int flags, mode_t mode) {
  std::string rel;
  if (!relative_below(root, path, &rel)) {
    errno = EXDEV;
    return -1;
  }
  int root_fd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (root_fd < 0) return -1;
  int fd = -1;
  bool walked = !jail_use_openat2;
  if (!walked) {
    struct open_how how;
    std::memset(&how, 0, sizeof how);
    how.flags = uint64_t(flags | O_CLOEXEC);
    // openat2 rejects a nonzero mode when the flags do not create a file.
    how.mode = (flags & O_CREAT) ? mode : 0;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS;
    fd = int(syscall(SYS_openat2, root_fd, rel.c_str(), &how, sizeof how));
    // A kernel (or a sandbox) without openat2: the walk does the same.
    walked = fd < 0 && (errno == ENOSYS || errno == EPERM);
  }
  // EPERM may also come from the file itself; the walk then tries again and its own errno is the
  // one reported.
  if (walked) fd = walk_open(root_fd, rel, flags, mode);
  int saved = errno;
  close(root_fd);
  errno = saved;
  return fd;
}

// Follows a link in last place by resolving it afresh, checking that the target is inside the
// drive, and opening the target with links refused.
int open_resolved(const host_path_rec& where, int flags, mode_t mode) {
  struct stat st;
  if (lstat(where.path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    std::string target = real_path_of(where.path);
    if (target.empty() || !inside_drive(where.root, target)) {
      errno = EXDEV;
      return -1;
    }
    return open_beneath(where.root, target, flags, mode);
  }
  return open_beneath(where.root, where.path, flags, mode);
}

// Gives the caller a descriptor of the containing folder, to be closed by the caller, and the bare
// name for calls such as renameat and unlinkat. The drive folder itself is refused, since its
// parent lies outside the drive.
int open_parent_beneath(const std::string& root, const std::string& path, std::string* last) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos || path == root) {
    errno = EXDEV;
    return -1;
  }
  *last = path.substr(slash + 1);
  if (last->empty() || *last == "." || *last == "..") {
    errno = EINVAL;
    return -1;
  }
  return open_beneath(root, path.substr(0, slash), O_RDONLY | O_DIRECTORY);
}

std::FILE* open_regular_file(const host_path_rec& where, int flags, const char* stream_mode) {
  // Without O_NONBLOCK, opening a pipe that has no writer would wait here, before the type check
  // could refuse it.
  int fd = open_resolved(where, flags | O_NONBLOCK, 0666);  // a new file: as fopen makes it
  if (fd < 0) return nullptr;
  struct stat st;
  // Checked on the open descriptor, not the path, so the file tested is the file used.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return nullptr;
  }
  // Regular files never block; the stream reads and writes as usual.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // On success the stream owns fd. fdopen does not empty a file for mode "w"; open_operation does
  // that itself after this type check.
  std::FILE* f = fdopen(fd, stream_mode);
  if (!f) close(fd);
  return f;
}

void set_global_path(const char* path) {
  // A path too long for the field is not shortened into another path.
  size_t n = strnlen(path, sizeof file_server_global_path);
  // The longest path that fits is 255 characters. A longer one leaves the field empty, which
  // map_drive_path later refuses.
  if (n >= sizeof file_server_global_path) n = 0;
  std::memcpy(file_server_global_path, path, n);
  file_server_global_path[n] = 0;
  std::printf("Setting global path: %s\n", file_server_global_path);
  std::fflush(stdout);
}

// --- current device and directory ---

int device_letter_of_name(const char* text) {
  if (std::strncmp(text, "ZIP", 3) == 0) return 'E';
  if (std::strncmp(text, "HARD", 4) == 0) return 'C';
  if (std::strncmp(text, "FLOPPY", 6) == 0) return 'A';
  if (std::strncmp(text, "NET", 3) == 0) return 'F';
  if (std::strncmp(text, "ROM", 3) == 0) return 'A';
  if (std::strncmp(text, "..", 2) == 0) return -1;
  if (text[0] == '/' && text[1] != '/') return -2;
  return 0;
}

// The directory names of the current directory below its drive's root.
static std::vector<std::string> current_names(const drive_row& drive) {
  std::vector<std::string> names;
  size_t root = std::strlen(drive.root_board);
  if (std::strlen(file_server_current_dir) <= root) return names;
  std::vector<std::string> parts;
  split_components(file_server_current_dir + root, &parts);
  for (const std::string& p : parts)
    if (!p.empty()) names.push_back(p);
  return names;
}

// Writes both forms of the current directory; false when they do not fit.
static bool set_current_dir(const drive_row& drive, const std::vector<std::string>& names) {
  std::string board = drive.root_board, unix_form = drive.root_unix;
  for (const std::string& n : names) {
    board += n + "\\";
    unix_form += n + "/";
  }
  // Both lengths are checked before either buffer is written, so a refusal leaves the two forms
  // unchanged and in agreement.
  if (board.size() >= sizeof file_server_current_dir || unix_form.size() >= sizeof file_server_current_dir_unix)
    return false;
  std::memcpy(file_server_current_dir, board.c_str(), board.size() + 1);
  std::memcpy(file_server_current_dir_unix, unix_form.c_str(), unix_form.size() + 1);
  return true;
}

// Falls back to the first row, drive A, while the current directory is empty or starts with an
// unknown letter.
static const drive_row& current_drive() {
  const drive_row* d = drive_of(file_server_current_dir[0]);
  return d ? *d : drive_table[0];
}

// Returns 5 when accepted and -21 when not. The work is done on a copy of the directory names, so
// a refusal halfway leaves the current directory as it was. Only the text changes; whether the
// folder exists shows when a file in it is opened.
int16_t change_device_or_dir() {
  char name[12];
  std::snprintf(name, sizeof name, "%.8s", file_server_work.fixed_name);
  int kind = device_letter_of_name(name);
  const drive_row& drive = current_drive();
  std::vector<std::string> names = current_names(drive);
  if (kind > 0) return 5;  // a device: the host serves its folders as they are
  if (kind == -1) {        // up one level; nothing at the device root
    if (!names.empty()) {
      names.pop_back();
      set_current_dir(drive, names);
    }
    return 5;
  }
  if (kind == -2) {  // into a subdirectory (or several), never above the root
    // The fixed field may be padded: "/JOBS   " becomes "/JOBS", and its empty first part is
    // skipped below.
    strip_trailing_blanks(name);
    std::vector<std::string> parts;
    split_components(name, &parts);
    for (const std::string& p : parts) {
      if (p.empty() || p == ".") continue;
      if (p == "..") {
        if (names.empty()) return -21;
        names.pop_back();
        continue;
      }
      if (p.find(':') != std::string::npos) return -21;
      names.push_back(p);
    }
    return set_current_dir(drive, names) ? 5 : -21;
  }
  return -21;
}

// Request letters outside the table do nothing and send no reply.
void select_device(char request) {
  struct select_row {
    char request;
    const char* global_path;
    const char* printed;
    char letter;
  };
  static constexpr select_row select_table[] = {
      {'S', "A:\\", "Safemode\n", 'A'},
      {'o', "C:\\FILESTOR", "SafemodeH\n", 'C'},
      {'p', "E:\\", "SafemodeU\n", 'E'},
      {'q', "F:\\", "SafemodeN\n", 'F'},
  };
  for (const select_row& row : select_table) {
    if (row.request != request) continue;
    set_global_path(row.global_path);
    std::printf("%s", row.printed);
    std::fflush(stdout);
    // Dereferenced unchecked, so each letter in select_table needs a row in drive_table.
    const drive_row& drive = *drive_of(row.letter);
    set_current_dir(drive, {});
    // The device name makes the following change_device_or_dir take its device branch and return
    // 5, leaving the root directory just set in place.
    std::snprintf(file_server_work.fixed_name, sizeof file_server_work.fixed_name, "%s", drive.device_name);
    file_server_reply(12, change_device_or_dir());
    return;
  }
}

// --- string routines ---

void strip_trailing_blanks(char* text) {
  size_t n = std::strlen(text);
  while (n > 0 && text[n - 1] == ' ') text[--n] = 0;
}

// The buffer must hold length + 1 characters. A longer text is left alone and gives -1.
int pad_with_blanks(char* text, int length) {
  int n = int(std::strlen(text));
  if (n > length) return -1;
  for (; n < length; ++n) text[n] = ' ';
  text[length] = 0;
  return 0;
}

// Works in place, as the result is never longer than the input: "PART1   .N C" becomes "PART1.NC".
// A second dot or a blank inside the base name gives -28 with the text unchanged.
int compact_fixed_name(char* text) {
  const char* dot = std::strchr(text, '.');
  if (dot && std::strchr(dot + 1, '.')) return -28;
  std::string base(text, dot ? size_t(dot - text) : std::strlen(text));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  if (base.find(' ') != std::string::npos) return -28;
  std::string result = base;
  if (dot) {
    result += '.';
    for (const char* p = dot + 1; *p; ++p)
      if (*p != ' ') result += *p;
  }
  std::memcpy(text, result.c_str(), result.size() + 1);
  return 0;
}

void shift_text_left(char* text, int position) {
  size_t n = std::strlen(text);
  if (position <= 0) return;
  if (size_t(position) >= n) {
    text[0] = 0;
    return;
  }
  // The regions overlap, hence memmove; the extra 1 brings the terminator along. "ABCDE" shifted
  // by 2 becomes "CDE".
  std::memmove(text, text + position, n - size_t(position) + 1);
}

void reverse_text(char* text) { std::reverse(text, text + std::strlen(text)); }

// Base needs 9 bytes and extension 5, dot included. The last dot divides: "LONGNAME12.NCX" gives
// "LONGNAME" and ".NCX".
void split_fixed_name(const char* name, char* base, char* extension) {
  const char* dot = std::strrchr(name, '.');
  size_t base_length = dot ? size_t(dot - name) : std::strlen(name);
  std::snprintf(base, 9, "%.*s", int(base_length < 8 ? base_length : 8), name);
  if (dot)
    std::snprintf(extension, 5, "%.4s", dot);
  else
    extension[0] = 0;
}

// Example: "C:\JOBS\*.*" becomes "/mnt/C/JOBS", and "C:" becomes "/mnt/C/". The letter is not
// checked against the drives, and out is untouched when false is returned.
bool board_path_to_unix(const char* path, char* out, size_t size) {
  if (std::strlen(path) < 2 || path[1] != ':') return false;
  std::string result = std::string("/mnt/") + path[0];
  std::string rest = path + 2;
  if (rest.size() >= 4 && rest.compare(rest.size() - 4, 4, "\\*.*") == 0) rest.erase(rest.size() - 4);
  std::replace(rest.begin(), rest.end(), '\\', '/');
  if (rest.empty() || rest[0] != '/') result += '/';
  result += rest;
  if (result.size() + 1 > size) return false;
  std::memcpy(out, result.c_str(), result.size() + 1);
  return true;
}

void build_host_file_name() {
  if (!fixed_name_mode) {
    // A name too long for the field names no file (never a shortened one).
    size_t n = strnlen(file_server_state.name, sizeof file_server_state.name);
    if (n >= sizeof file_server_file_name) n = 0;
    std::memcpy(file_server_file_name, file_server_state.name, n);
    file_server_file_name[n] = 0;
    return;
  }
  const char* f = file_server_work.fixed_name;
  std::string name;
  // The fixed field has no dot: eight characters of base, then three of extension. "PART1   NC "
  // becomes "PART1.NC", and a blank extension adds no dot.
  for (int i = 0; i < 8 && f[i] && f[i] != ' '; ++i) name += f[i];
  std::string extension;
  for (int i = 8; i < 11 && f[i]; ++i)
    if (f[i] != ' ') extension += f[i];
  if (!extension.empty()) name += "." + extension;
  std::snprintf(file_server_file_name, sizeof file_server_file_name, "%s", name.c_str());
}
