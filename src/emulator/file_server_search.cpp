// Directory searches of the file server: find first, find next and the entry
// texts of command 'K', and the directory listing that commands '3' and '4'
// send as a program text. A search lists its folder sorted by name and always
// starts with the "." entry that the board's find first steps over, so the
// step loses no real entry; ".." follows when the pattern matches it. Links
// that point out of the drive folder are not listed. Wildcards follow the
// board's DOS rules without regard to case. Runs on the file-server thread.
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "emulator/file_server.h"
#include "emulator/file_server_files.h"

namespace {

struct found_entry {
  std::string name;
  bool directory;
  int64_t size;
  time_t modified;
};

struct search_state {
  std::vector<found_entry> entries;  // "." first, then the matches
  size_t index;                      // the last found entry
  bool open;                         // entries remain to be stepped through
  bool found;                        // index names an entry ('B' has something)
  bool ends_in_star;                 // the pattern ended in '*'
  bool mount_error;                  // the search failed for another reason than no match
  bool extra_zero_given;             // the one 0 of find next after a mount error
  char mount_drive;                  // drive letter of the failed path
};

search_state search;
std::string listing;        // program text of the '3' listing
size_t listing_position;    // next byte to send
bool listing_active;

}  // namespace

// --- wildcards ---

static bool glob_match(const char* p, const char* n) {
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*n) {
    if (*p == '*') {
      star = p++;
      resume = n;
    } else if (*p == '?' || (*p && std::tolower(uint8_t(*p)) == std::tolower(uint8_t(*n)))) {
      ++p;
      ++n;
    } else if (star) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (*p == '*') ++p;
  return *p == 0;
}

bool wildcard_match(const char* pattern, const char* name) {
  if (std::strcmp(pattern, "*") == 0 || std::strcmp(pattern, "*.*") == 0) return true;
  if (glob_match(pattern, name)) return true;
  // "NAME.*" also names NAME without an extension.
  size_t n = std::strlen(pattern);
  if (n >= 2 && std::strcmp(pattern + n - 2, ".*") == 0 && !std::strchr(name, '.')) {
    std::string base(pattern, n - 2);
    return glob_match(base.c_str(), name);
  }
  return false;
}

// --- listing a folder ---

static bool entry_before(const found_entry& a, const found_entry& b) {
  int c = strcasecmp(a.name.c_str(), b.name.c_str());
  return c != 0 ? c < 0 : a.name < b.name;
}

// Entries of folder matching pattern, sorted by name, without "." and "..";
// links leading out of the drive are left out. False when the folder cannot
// be read. The folder is opened through the drive's checked descriptor walk
// and read through that descriptor, so a folder swapped for a link after the
// path was resolved is never read: the open fails instead.
static bool read_folder(const std::string& root, const std::string& folder, const char* pattern,
                        std::vector<found_entry>* out) {
  host_path_rec where;
  where.root = root;
  where.path = folder;
  int fd = open_resolved(where, O_RDONLY | O_DIRECTORY, 0);
  DIR* d = fd < 0 ? nullptr : fdopendir(fd);
  if (!d) {
    if (fd >= 0) close(fd);
    return false;
  }
  while (dirent* e = readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    if (is_copy_temp_name(e->d_name) || !wildcard_match(pattern, e->d_name)) continue;
    struct stat st;
    if (fstatat(dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISLNK(st.st_mode)) {
      // A link is listed only when where it leads stays in the drive; it is
      // followed from the opened folder, not from its path.
      char link_path[64];
      std::snprintf(link_path, sizeof link_path, "/proc/self/fd/%d/", dirfd(d));
      char target[PATH_MAX];
      if (!realpath((link_path + std::string(e->d_name)).c_str(), target) || !inside_drive(root, target) ||
          fstatat(dirfd(d), e->d_name, &st, 0) != 0)
        continue;
    }
    out->push_back(found_entry{e->d_name, S_ISDIR(st.st_mode), int64_t(st.st_size), st.st_mtime});
  }
  closedir(d);
  std::sort(out->begin(), out->end(), entry_before);
  return true;
}

static found_entry folder_entry(const char* name, const std::string& path) {
  struct stat st;
  time_t modified = stat(path.c_str(), &st) == 0 ? st.st_mtime : 0;
  return found_entry{name, true, 0, modified};
}

// --- find first, find next, entry texts ---

static void end_search() {
  search.entries.clear();
  search.index = 0;
  search.open = false;
  search.found = false;
  search.mount_error = false;
  search.extra_zero_given = false;
  search.mount_drive = 0;
}

int32_t find_first_entry(const char* pattern) {
  end_search();
  set_global_path(pattern);
  size_t length = std::strlen(pattern);
  search.ends_in_star = length > 0 && pattern[length - 1] == '*';
  char mapped[512];
  std::snprintf(mapped, sizeof mapped, "%s", pattern);
  char letter = map_drive_path(mapped, sizeof mapped, 0);
  if (letter == 0) {
    search.mount_error = true;
    search.mount_drive = char(std::toupper(uint8_t(pattern[0])));
    return -1;
  }
  size_t mapped_length = std::strlen(mapped);
  bool names_folder = mapped[mapped_length - 1] == '\\' || mapped[mapped_length - 1] == '/';
  host_path_rec where;
  int r = resolve_host_path(mapped, &where, !names_folder);
  if (r == resolve_escape) return -1;
  if (r != resolve_ok || (names_folder && !where.exists)) {
    search.mount_error = true;
    search.mount_drive = letter;
    return -1;
  }
  if (names_folder) return -1;  // a folder alone names no entry
  std::vector<found_entry> matches;
  if (!read_folder(where.root, where.path, where.last.c_str(), &matches)) {
    search.mount_error = true;
    search.mount_drive = letter;
    return -1;
  }
  search.entries.push_back(folder_entry(".", where.path));
  if (wildcard_match(where.last.c_str(), ".."))
    search.entries.push_back(folder_entry("..", where.path == where.root ? where.path : where.path + "/.."));
  search.entries.insert(search.entries.end(), matches.begin(), matches.end());
  // The board's find first steps over the search's own "." entry.
  search.index = 1;
  search.open = search.index < search.entries.size();
  search.found = search.open;
  return search.open ? 0 : -1;
}

int32_t find_next_entry() {
  if (search.mount_error && search.ends_in_star && !search.extra_zero_given) {
    // One 0 so that the client fetches the error entry with 'B'.
    search.extra_zero_given = true;
    return 0;
  }
  if (!search.open) return -1;
  if (search.index + 1 < search.entries.size()) {
    ++search.index;
    return 0;
  }
  search.open = false;
  return -1;
}

void fill_directory_entry() {
  file_server_work_rec& w = file_server_work;
  w.entry_name[0] = w.entry_size[0] = w.entry_date[0] = w.entry_time[0] = 0;
  if (search.mount_error) {
    std::snprintf(w.entry_name, sizeof w.entry_name, "%s",
                  search.mount_drive == 'F' ? "SERVER_PERMISSION_DENIED" : "DEVICE_NOT_MOUNTED");
    w.op_result = 1;
    return;
  }
  if (!search.found) {
    w.op_result = 0;
    return;
  }
  const found_entry& e = search.entries[search.index];
  std::snprintf(w.entry_name, sizeof w.entry_name, "%s", e.name.c_str());
  struct tm local;
  localtime_r(&e.modified, &local);
  char text[64];
  std::snprintf(text, sizeof text, "%02d-%02d-%4d", local.tm_mon + 1, local.tm_mday, local.tm_year + 1900);
  std::snprintf(w.entry_date, sizeof w.entry_date, "%.10s", text);
  std::snprintf(text, sizeof text, "%02d:%02d", local.tm_hour, local.tm_min);
  std::snprintf(w.entry_time, sizeof w.entry_time, "%.6s", text);
  if (e.directory) {
    std::snprintf(w.entry_size, sizeof w.entry_size, "<DIR>");
  } else {
    // The field holds ten digits: larger sizes are shown as the largest int32.
    int64_t size = e.size > INT32_MAX ? INT32_MAX : e.size;
    std::snprintf(w.entry_size, sizeof w.entry_size, "%d", int32_t(size));
  }
  w.op_result = 1;
}

// --- the '3' / '4' listing ---

// A listed name inside a comment: parentheses and control characters would
// end or break the comment line.
static std::string comment_safe(const std::string& name) {
  std::string s = name;
  for (char& c : s) {
    if (c == '(' || c == ')') c = '_';
    if (uint8_t(c) < 32 || uint8_t(c) == 127) c = '?';
  }
  return s;
}

static void build_listing() {
  listing = "%\n";
  std::string program;
  for (int i = 0; i < 5 && file_server_work.fixed_name[i]; ++i) {
    char c = file_server_work.fixed_name[i];
    if (c >= 32 && c < 127 && c != '(' && c != ')' && c != '%') program += c;
  }
  if (!program.empty()) listing += program + "\n";
  char mapped[512];
  std::snprintf(mapped, sizeof mapped, "%s", file_server_current_dir);
  char letter = map_drive_path(mapped, sizeof mapped, 0);
  host_path_rec where;
  std::vector<found_entry> entries;
  if (letter == 0 || resolve_host_path(mapped, &where) != resolve_ok || !where.exists ||
      !read_folder(where.root, where.path, "*", &entries)) {
    listing += letter == 'F' ? "(SERVER_PERMISSION_DENIED)\n" : "(DEVICE_NOT_MOUNTED)\n";
  }
  for (const found_entry& e : entries) {
    char size[24];
    if (e.directory)
      std::snprintf(size, sizeof size, "<DIR>");
    else
      std::snprintf(size, sizeof size, "%lld", static_cast<long long>(e.size));
    struct tm local;
    localtime_r(&e.modified, &local);
    char line[400];
    std::snprintf(line, sizeof line, "(%-12s %7s %02d-%02d-%02d %02d:%02d)\n", comment_safe(e.name).c_str(), size,
                  local.tm_mon + 1, local.tm_mday, local.tm_year % 100, local.tm_hour, local.tm_min);
    listing += line;
  }
  listing += "%\n";
}

int16_t list_directory_block(bool first) {
  if (first) {
    build_listing();
    listing_position = 0;
    listing_active = true;
  }
  if (!listing_active || listing_position >= listing.size()) {
    listing_active = false;
    return -1;
  }
  size_t n = std::min<size_t>(512, listing.size() - listing_position);
  std::memset(file_server_work.buffer, 0, 512);
  std::memcpy(file_server_work.buffer, listing.data() + listing_position, n);
  listing_position += 512;
  return first ? 3 : 4;
}
