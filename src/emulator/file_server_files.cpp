// File work of the file server: block transfers of programs (reads in 512-byte
// blocks from two large buffers used in turn; writes gathered in a large
// buffer into a temporary file that replaces the target only when the
// declared size has arrived, so an aborted overwrite keeps the old file), the
// table of files opened by command 'K' with its operations, and the system
// command texts (split into words here, never given to a shell). Every path
// is resolved inside its drive folder first. Runs on the file-server thread.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "emulator/file_server.h"
#include "emulator/file_server_files.h"

read_transfer_rec read_transfer;
write_transfer_rec write_transfer = {-1, -1, {}, {}, {}, 0, 0, 0};
std::FILE* open_file_table[open_file_limit];

static constexpr mode_t new_file_mode = 0644;

static int64_t query_free_bytes(const char* folder) {
  struct statvfs fs;
  if (statvfs(folder, &fs) != 0) return -1;
  return int64_t(uint64_t(fs.f_bavail) * fs.f_frsize);
}
int64_t (*folder_free_bytes)(const char* folder) = query_free_bytes;

// --- helpers ---

// Maps a board path (position 0 or 5) and resolves it in its drive folder.
static int resolve_board_path(const char* board_path, int position, host_path_rec* out, bool parent_only = false) {
  char mapped[512];
  if (std::snprintf(mapped, sizeof mapped, "%s", board_path) >= int(sizeof mapped)) return resolve_no_drive;
  if (map_drive_path(mapped, sizeof mapped, position) == 0) return resolve_no_drive;
  return resolve_host_path(mapped, out, parent_only);
}

static bool is_directory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

static std::string folder_of(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

bool is_copy_temp_name(const char* name) {
  if (std::strncmp(name, copy_temp_prefix, sizeof copy_temp_prefix - 1) != 0) return false;
  const char* tail = name + sizeof copy_temp_prefix - 1;
  size_t n = 0;
  for (; tail[n]; ++n)
    if (!std::isalnum(uint8_t(tail[n]))) return false;
  return n == copy_temp_letters;
}

// Creates a temporary file in an opened folder, beside the file named
// target there (whose permissions it takes); its name goes to temp_name.
// -1 when it cannot.
static int create_temp_in(int folder_fd, const std::string& target, char* temp_name, size_t size) {
  struct stat st;
  mode_t mode = fstatat(folder_fd, target.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)
                    ? (st.st_mode & 07777)
                    : new_file_mode;
  static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static uint32_t seed = uint32_t(getpid()) * 2654435761u;
  constexpr size_t prefix = sizeof copy_temp_prefix - 1;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[prefix + copy_temp_letters + 1];
    std::memcpy(name, copy_temp_prefix, prefix);
    for (size_t i = prefix; i < prefix + copy_temp_letters; ++i) {
      seed = seed * 1103515245u + 12345u + uint32_t(attempt);
      name[i] = letters[(seed >> 16) % (sizeof letters - 1)];
    }
    name[prefix + copy_temp_letters] = 0;
    int fd = openat(folder_fd, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) {
      fchmod(fd, mode);  // whatever the umask
      std::snprintf(temp_name, size, "%s", name);
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

// Removes the copy temporaries below an opened folder, walking its folders
// by descriptor (never through a link), at most depth levels down.
static int32_t remove_copy_temps_at(int folder, int depth) {
  int listing = dup(folder);
  DIR* d = listing < 0 ? nullptr : fdopendir(listing);
  if (!d) {
    if (listing >= 0) close(listing);
    return 0;
  }
  int32_t removed = 0;
  while (dirent* e = readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    struct stat st;
    if (fstatat(folder, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISREG(st.st_mode) && is_copy_temp_name(e->d_name)) {
      if (unlinkat(folder, e->d_name, 0) == 0) ++removed;
    } else if (S_ISDIR(st.st_mode) && depth > 0) {
      int sub = openat(folder, e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (sub >= 0) {
        removed += remove_copy_temps_at(sub, depth - 1);
        close(sub);
      }
    }
  }
  closedir(d);
  return removed;
}

int32_t remove_stale_copy_temps() {
  int32_t removed = 0;
  for (char letter : {'A', 'C', 'E', 'F'}) {
    std::string root = drive_root_path(letter);
    if (root.empty()) continue;
    int folder = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) continue;
    int32_t n = remove_copy_temps_at(folder, 16);
    close(folder);
    if (n > 0)
      std::fprintf(stderr, "zelk4win: removed %d unfinished copy file%s in %s\n", int(n), n == 1 ? "" : "s",
                   root.c_str());
    removed += n;
  }
  return removed;
}

static bool write_all(int fd, const uint8_t* data, size_t length) {
  while (length > 0) {
    ssize_t n = write(fd, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    length -= size_t(n);
  }
  return true;
}

// The host-form path of the global path's file: the global path, "\" and name.
static std::string global_file_path(const char* name) {
  char mapped[512];
  std::snprintf(mapped, sizeof mapped, "%s", file_server_global_path);
  if (map_drive_path(mapped, sizeof mapped, 0) == 0) return std::string();
  return std::string(mapped) + "\\" + name;
}

static void set_last_path(const std::string& host_form) {
  std::snprintf(file_server_last_path, sizeof file_server_last_path, "%s", host_form.c_str());
}

// --- block read ---

void reset_read_transfer() {
  read_transfer_rec& r = read_transfer;
  if (r.file) std::fclose(r.file);
  r.file = nullptr;
  r.lengths[0] = r.lengths[1] = 0;
  r.current = 0;
  r.position = 0;
  r.active = r.other_full = r.exchange_due = r.end_reached = 0;
  r.error = 0;
}

// Reads the next chunk into buffer index; at the end of the file or on an
// error the file is closed.
static void read_chunk_into(int index) {
  read_transfer_rec& r = read_transfer;
  size_t n = std::fread(r.buffers[index], 1, transfer_buffer_size, r.file);
  r.lengths[index] = int32_t(n);
  if (n < size_t(transfer_buffer_size)) {
    if (std::ferror(r.file)) r.error = -7;
    std::fclose(r.file);
    r.file = nullptr;
  }
}

void read_next_chunk() {
  read_transfer_rec& r = read_transfer;
  if (!r.file) return;
  int idle = 1 - r.current;
  read_chunk_into(idle);
  if (r.lengths[idle] > 0 && r.error == 0) r.other_full = 1;
}

void exchange_read_buffers() {
  read_transfer_rec& r = read_transfer;
  r.current = int16_t(1 - r.current);
  r.position = 0;
  r.other_full = 0;
  r.exchange_due = 0;
  r.lengths[1 - r.current] = 0;
  read_next_chunk();
}

void read_transfer_housekeeping() {
  if (read_transfer.exchange_due) exchange_read_buffers();
}

void next_read_block() {
  read_transfer_rec& r = read_transfer;
  int32_t available = r.lengths[r.current] - r.position;
  if (available < 0) available = 0;
  if (available > 512) available = 512;
  std::memcpy(file_server_work.buffer, r.buffers[r.current] + r.position, size_t(available));
  // The bytes past the end of the file are zero.
  std::memset(file_server_work.buffer + available, 0, size_t(512 - available));
  r.position += 512;
  if (r.position >= r.lengths[r.current]) {
    if (r.other_full)
      r.exchange_due = 1;
    else if (!r.file)
      r.end_reached = 1;
  }
}

int16_t open_block_read() {
  reset_read_transfer();
  std::string host_form;
  if (fixed_name_mode) {
    build_host_file_name();
    char mapped[512];
    std::snprintf(mapped, sizeof mapped, "%s", file_server_current_dir);
    if (map_drive_path(mapped, sizeof mapped, 0) != 0) host_form = std::string(mapped) + "\\" + file_server_file_name;
  } else {
    char mapped[512];
    std::snprintf(mapped, sizeof mapped, "%s", file_server_global_path);
    if (map_drive_path(mapped, sizeof mapped, 0) != 0) host_form = mapped;
  }
  set_last_path(host_form);
  std::printf("Opening file for read: %s\n", host_form.c_str());
  std::fflush(stdout);
  host_path_rec where;
  read_transfer_rec& r = read_transfer;
  if (host_form.empty() || resolve_host_path(host_form.c_str(), &where) != resolve_ok || !where.exists ||
      !(r.file = open_regular_file(where, O_RDONLY, "rb"))) {
    r.error = -7;
    return -7;
  }
  struct stat st;
  int64_t size = fstat(fileno(r.file), &st) == 0 ? int64_t(st.st_size) : 0;
  file_server_work.file_size = int32_t(size > INT32_MAX ? INT32_MAX : size);
  r.active = 1;
  r.current = 0;
  read_chunk_into(0);
  read_next_chunk();
  if (r.error) return r.error;
  next_read_block();
  return 1;
}

int16_t next_read_block_reply() {
  read_transfer_rec& r = read_transfer;
  if (r.end_reached) {
    reset_read_transfer();
    return -1;
  }
  if (r.error) return r.error;
  if (!r.active) return -1;  // the transfer is over (or never started)
  next_read_block();
  return 2;
}

// --- block write ---

void discard_block_write() {
  write_transfer_rec& w = write_transfer;
  if (w.fd >= 0) {
    close(w.fd);
    unlinkat(w.folder_fd, w.temp_path, 0);
  }
  if (w.folder_fd >= 0) close(w.folder_fd);
  w.fd = -1;
  w.folder_fd = -1;
  w.buffered = w.size = w.received = 0;
  w.temp_path[0] = w.target_path[0] = 0;
}

int16_t test_file_exists() {
  build_host_file_name();
  std::string host_form = global_file_path(file_server_file_name);
  set_last_path(host_form);
  host_path_rec where;
  if (host_form.empty() || resolve_host_path(host_form.c_str(), &where) != resolve_ok || !where.exists) return -112;
  std::FILE* f = open_regular_file(where, O_RDONLY, "r");
  if (!f) return -112;
  std::fclose(f);
  return 9;
}

int16_t create_block_write() {
  discard_block_write();  // an unfinished write is abandoned; its old file stays
  write_transfer_rec& w = write_transfer;
  int32_t size = file_server_state.size_or_origin;
  if (size < 0) return -3;
  build_host_file_name();
  std::string host_form = global_file_path(file_server_file_name);
  set_last_path(host_form);
  host_path_rec where;
  if (host_form.empty() || file_server_file_name[0] == 0 ||
      resolve_host_path(host_form.c_str(), &where) != resolve_ok || is_directory(where.path))
    return -3;
  // The board's check: only a query that worked and gave less than 4 GB counts.
  int64_t free_bytes = folder_free_bytes(folder_of(where.path).c_str());
  if (free_bytes >= 0 && free_bytes < (int64_t(1) << 32) && free_bytes < size) return -4;
  std::string target;
  w.folder_fd = open_parent_beneath(where.root, where.path, &target);
  if (w.folder_fd < 0) return -3;
  w.fd = create_temp_in(w.folder_fd, target, w.temp_path, sizeof w.temp_path);
  if (w.fd < 0) {
    discard_block_write();
    return -3;
  }
  std::snprintf(w.target_path, sizeof w.target_path, "%s", target.c_str());
  w.size = size;
  w.received = 0;
  w.buffered = 0;
  return store_write_block();
}

int16_t store_write_block() {
  write_transfer_rec& w = write_transfer;
  if (w.fd < 0) return -7;
  int32_t n = w.size - w.received;
  if (n > 512) n = 512;
  std::memcpy(w.buffer + w.buffered, file_server_work.buffer, size_t(n));
  w.buffered += n;
  w.received += n;
  bool complete = w.received == w.size;
  if (w.buffered == transfer_buffer_size || complete) {
    if (!write_all(w.fd, w.buffer, size_t(w.buffered))) {
      discard_block_write();
      return -3;
    }
    w.buffered = 0;
  }
  if (complete) {
    bool ok = fsync(w.fd) == 0;
    ok = close(w.fd) == 0 && ok;
    w.fd = -1;
    ok = ok && renameat(w.folder_fd, w.temp_path, w.folder_fd, w.target_path) == 0;
    if (!ok) unlinkat(w.folder_fd, w.temp_path, 0);
    close(w.folder_fd);
    w.folder_fd = -1;
    w.temp_path[0] = 0;
    if (!ok) return -3;
  }
  return 6;
}

int16_t delete_transfer_file() {
  host_path_rec where;
  if (resolve_host_path(file_server_last_path, &where) != resolve_ok || !where.exists) return -69;
  std::string name;
  int folder = open_parent_beneath(where.root, where.path, &name);
  if (folder < 0) return -69;
  struct stat st;
  bool deleted = fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode) &&
                 unlinkat(folder, name.c_str(), 0) == 0;
  close(folder);
  return deleted ? 68 : -69;
}

// --- files opened by 'K' ---

static std::FILE* file_of(int32_t handle) {
  if (handle < 1 || handle > open_file_limit) return nullptr;
  return open_file_table[handle - 1];
}

static bool valid_open_mode(const char* mode) {
  static constexpr const char* modes[] = {"r", "rb", "r+", "rb+", "r+b", "w", "wb", "w+", "wb+", "w+b",
                                          "a", "ab", "a+", "ab+", "a+b", "rt", "wt", "at"};
  for (const char* m : modes)
    if (std::strcmp(m, mode) == 0) return true;
  return false;
}

// Open flags of a stream mode: 'r' reads, 'w' creates (and empties, once
// the file is known to be a regular one), 'a' appends; '+' both ways.
static int open_flags_of(const char* mode) {
  bool both = std::strchr(mode, '+') != nullptr;
  int flags = both ? O_RDWR : (mode[0] == 'r' ? O_RDONLY : O_WRONLY);
  if (mode[0] != 'r') flags |= O_CREAT;
  if (mode[0] == 'a') flags |= O_APPEND;
  return flags;
}

static int32_t open_operation(const char* name, const char* mode) {
  if (!valid_open_mode(mode)) return 0;
  host_path_rec where;
  if (resolve_board_path(name, 5, &where) != resolve_ok) return 0;
  for (int i = 0; i < open_file_limit; ++i) {
    if (open_file_table[i]) continue;
    // Only a regular file is served: a pipe, socket or device is refused at
    // once instead of blocking the server.
    std::FILE* f = open_regular_file(where, open_flags_of(mode), mode);
    if (f && mode[0] == 'w' && ftruncate(fileno(f), 0) != 0) {
      std::fclose(f);
      f = nullptr;
    }
    open_file_table[i] = f;
    return f ? i + 1 : 0;
  }
  return 0;  // every handle in use
}

static int32_t close_operation(int32_t handle) {
  std::FILE* f = file_of(handle);
  if (!f) return -1;
  // An error of the file is reported, and the file is closed all the same so
  // that its handle is not lost.
  int32_t error = std::ferror(f);
  int32_t closed = std::fclose(f);
  open_file_table[handle - 1] = nullptr;
  return error ? error : closed;
}

static int32_t read_operation(int32_t handle, int32_t count) {
  std::FILE* f = file_of(handle);
  file_server_work.buffer[0] = 0;
  if (!f) return 0;
  if (count < 0) count = 0;
  if (count > 512) count = 512;  // the work buffer's block
  size_t n = std::fread(file_server_work.buffer, 1, size_t(count), f);
  file_server_work.buffer[n] = 0;
  return int32_t(n);
}

static int32_t seek_operation(int32_t handle, int32_t offset, int32_t origin) {
  std::FILE* f = file_of(handle);
  if (!f || offset < 0) return -1;
  int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : -1;
  if (whence < 0) return -1;
  return std::fseek(f, offset, whence) == 0 ? 0 : -1;
}

static int32_t line_operation(int32_t handle, int32_t count) {
  std::FILE* f = file_of(handle);
  file_server_work.buffer[0] = 0;
  if (!f || count <= 0) return 0;
  if (count > 512) count = 512;
  if (!std::fgets(reinterpret_cast<char*>(file_server_work.buffer), count + 1, f)) {
    file_server_work.buffer[0] = 0;
    return 0;
  }
  return 1;
}

void run_file_operation() {
  file_server_state_rec& s = file_server_state;
  file_server_work_rec& w = file_server_work;
  int operation = 0;
  switch (s.request_letter) {
    case 'A':
      w.op_result = 0;
      operation = 35;
      break;
    case 'B':
      fill_directory_entry();
      operation = 41;
      break;
    case 'C':
      w.op_result = close_operation(s.handle);
      operation = 30;
      break;
    case 'F':
      w.op_result = find_first_entry(s.name);
      w.buffer[0] = 0;
      operation = 38;
      break;
    case 'G': {
      std::FILE* f = file_of(s.handle);
      w.op_result = f ? std::fgetc(f) : 0;
      operation = 33;
      break;
    }
    case 'H':  // the control abandons the file it was writing
      discard_block_write();
      break;
    case 'N':
      w.op_result = find_next_entry();
      w.buffer[0] = 0;
      operation = 39;
      break;
    case 'O':
      w.op_result = open_operation(s.name, s.second_text);
      clear_mailbox_command('K');
      file_server_reply(27, 'K');
      return;
    case 'R':
      w.op_result = read_operation(s.handle, s.count_or_offset);
      operation = 34;
      break;
    case 'S':
      w.op_result = seek_operation(s.handle, s.count_or_offset, s.size_or_origin);
      operation = 36;
      break;
    case 'T': {
      std::FILE* f = file_of(s.handle);
      long position = f ? std::ftell(f) : -1;
      w.op_result = int32_t(position > INT32_MAX ? INT32_MAX : position);
      operation = 37;
      break;
    }
    case 'U':
      w.op_result = run_system_command(s.name);
      w.buffer[0] = 0;
      operation = 42;
      break;
    case 'X':
      w.op_result = s.count_or_offset == 100 ? 1 : -1;
      operation = 32;
      break;
    case 'Y':
      w.op_result = 1;
      operation = 31;
      break;
    case 'Z':
      w.op_result = line_operation(s.handle, s.count_or_offset);
      operation = 29;
      break;
    default:
      break;
  }
  if (operation) file_server_reply(operation, operation == 42 ? w.op_result : 0);
  file_server_reply(26, 0);
  set_reply_code('K');
}

// --- system commands ---

// Splits a command text into words at blanks; apostrophes and double quotes
// group (and are removed), as a shell would, without any shell. False for an
// unbalanced quote.
static bool split_words(const char* text, std::vector<std::string>* words) {
  std::string word;
  bool in_word = false;
  char quote = 0;
  for (const char* p = text; *p; ++p) {
    if (quote) {
      if (*p == quote)
        quote = 0;
      else
        word += *p;
    } else if (*p == '\'' || *p == '"') {
      quote = *p;
      in_word = true;
    } else if (*p == ' ' || *p == '\t') {
      if (in_word) words->push_back(word);
      word.clear();
      in_word = false;
    } else {
      word += *p;
      in_word = true;
    }
  }
  if (quote) return false;
  if (in_word) words->push_back(word);
  return true;
}

// The folder of the global path in host form (its mapped form up to the last
// backslash); names of rm, mkdir and mv are relative to it.
static std::string global_folder() {
  char mapped[512];
  std::snprintf(mapped, sizeof mapped, "%s", file_server_global_path);
  if (map_drive_path(mapped, sizeof mapped, 0) == 0) return std::string();
  std::string folder = mapped;
  return folder.substr(0, folder.rfind('\\'));
}

static int32_t copy_file(const host_path_rec& source, const host_path_rec& target) {
  std::FILE* in = open_regular_file(source, O_RDONLY, "rb");
  if (!in) return 1;
  std::string target_name;
  int folder = open_parent_beneath(target.root, target.path, &target_name);
  char temp[64];
  int fd = folder < 0 ? -1 : create_temp_in(folder, target_name, temp, sizeof temp);
  if (fd < 0) {
    if (folder >= 0) close(folder);
    std::fclose(in);
    return 1;
  }
  uint8_t block[8192];
  bool ok = true;
  size_t n;
  while (ok && (n = std::fread(block, 1, sizeof block, in)) > 0) ok = write_all(fd, block, n);
  ok = ok && !std::ferror(in);
  std::fclose(in);
  ok = fsync(fd) == 0 && ok;
  ok = close(fd) == 0 && ok;
  ok = ok && renameat(folder, temp, folder, target_name.c_str()) == 0;
  if (!ok) unlinkat(folder, temp, 0);
  close(folder);
  return ok ? 0 : 1;
}

static int32_t copy_command(const std::string& source_word, const std::string& target_word) {
  host_path_rec source;
  if (resolve_board_path(source_word.c_str(), 5, &source) != resolve_ok || !source.exists) return 1;
  std::string target_text = target_word;
  if (!target_text.empty() && target_text.back() == '/') {
    size_t slash = source_word.find_last_of("/\\");
    target_text += slash == std::string::npos ? source_word : source_word.substr(slash + 1);
  }
  host_path_rec target;
  if (resolve_board_path(target_text.c_str(), 5, &target) != resolve_ok || is_directory(target.path)) return 1;
  if (target.exists && source.path == target.path) return 1;
  return copy_file(source, target);
}

static int32_t remove_entry_at(int folder, const char* name);

// Removes the folder `name` of the opened folder `parent` and everything in
// it. The walk goes by descriptor: each folder is opened relative to its
// parent with O_NOFOLLOW and its entries are checked and removed relative to
// it, so a folder swapped for a link during the walk is never followed (the
// link itself is then what fails to open). 0 when it worked, 1 when not.
static int32_t remove_tree_at(int parent, const char* name) {
  int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  DIR* d = fd < 0 ? nullptr : fdopendir(fd);
  if (!d) {
    std::printf("Recursive remove, failed FindFirst: %d\n", errno);
    if (fd >= 0) close(fd);
    return 1;
  }
  int32_t result = 0;
  while (dirent* e = readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    result = remove_entry_at(dirfd(d), e->d_name);
  }
  if (closedir(d) != 0) std::printf("Failed closing %d\n", errno);
  if (unlinkat(parent, name, AT_REMOVEDIR) != 0) {
    std::printf("RemoveDirectory failed: %d\n", errno);
    result = 1;
  }
  std::fflush(stdout);
  return result;
}

// Removes one entry of an opened folder: a folder with all it holds, anything
// else (a link included) as itself.
static int32_t remove_entry_at(int folder, const char* name) {
  struct stat st;
  if (fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return 1;
  if (S_ISDIR(st.st_mode)) return remove_tree_at(folder, name);
  return unlinkat(folder, name, 0) == 0 ? 0 : 1;
}

// rm: the entry the name names, or every entry of the folder that matches a
// name with wildcards; folders with all they hold.
static int32_t remove_command(const std::string& name) {
  std::string base = global_folder();
  if (base.empty()) return 1;
  host_path_rec where;
  if (resolve_host_path((base + "\\" + name).c_str(), &where, true) != resolve_ok || where.last.empty()) return 1;
  int folder = open_beneath(where.root, where.path, O_RDONLY | O_DIRECTORY);
  if (folder < 0) return 1;
  int listing = dup(folder);
  DIR* d = listing < 0 ? nullptr : fdopendir(listing);
  if (!d) {
    if (listing >= 0) close(listing);
    close(folder);
    return 1;
  }
  // A name without wildcards names one entry: itself when it is there
  // (a.nc and A.NC are two files), else the first entry in name order that
  // matches it without regard to case, as every other lookup takes it.
  const bool pattern = where.last.find_first_of("*?") != std::string::npos;
  std::vector<std::string> matches;
  struct stat st;
  if (!pattern && fstatat(folder, where.last.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    matches.push_back(where.last);
  } else {
    while (dirent* e = readdir(d)) {
      if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
      if (!wildcard_match(where.last.c_str(), e->d_name)) continue;
      if (pattern || matches.empty())
        matches.push_back(e->d_name);
      else if (std::strcmp(e->d_name, matches[0].c_str()) < 0)
        matches[0] = e->d_name;
    }
  }
  closedir(d);
  int32_t result = 1;  // nothing matched: the search failed
  for (const std::string& m : matches) result = remove_entry_at(folder, m.c_str());
  close(folder);
  return result;
}

static int32_t make_directory_command(const std::string& name) {
  std::string base = global_folder();
  host_path_rec where;
  if (base.empty() || resolve_host_path((base + "\\" + name).c_str(), &where) != resolve_ok || where.exists) return 1;
  std::string last;
  int folder = open_parent_beneath(where.root, where.path, &last);
  if (folder < 0) return 1;
  int32_t result = mkdirat(folder, last.c_str(), 0777) == 0 ? 0 : 1;
  close(folder);
  return result;
}

static int32_t move_command(const std::string& from, const std::string& to) {
  std::string base = global_folder();
  host_path_rec source, target;
  if (base.empty() || resolve_host_path((base + "\\" + from).c_str(), &source) != resolve_ok || !source.exists ||
      source.path == source.root)
    return 1;
  if (resolve_host_path((base + "\\" + to).c_str(), &target) != resolve_ok || target.exists) return 1;
  std::string from_name, to_name;
  int from_folder = open_parent_beneath(source.root, source.path, &from_name);
  int to_folder = open_parent_beneath(target.root, target.path, &to_name);
  bool moved = from_folder >= 0 && to_folder >= 0 &&
               renameat(from_folder, from_name.c_str(), to_folder, to_name.c_str()) == 0;
  if (!moved) {
    std::printf("Rename failed: %d\n", errno);
    std::fflush(stdout);
  }
  if (from_folder >= 0) close(from_folder);
  if (to_folder >= 0) close(to_folder);
  return moved ? 0 : 1;
}

int32_t run_system_command(const char* text) {
  std::printf("SYSCMD: %s\n", text);
  std::fflush(stdout);
  std::vector<std::string> words;
  if (!split_words(text, &words)) return 1;
  if (words.empty()) return 0;
  const std::string& command = words[0];
  size_t i = 1;
  if (i < words.size() && !words[i].empty() && words[i][0] == '-') ++i;  // an option
  size_t operands = words.size() - i;
  if (command == "cp") return operands >= 2 ? copy_command(words[i], words.back()) : 1;
  if (command == "rm") return operands >= 1 ? remove_command(words[i]) : 1;
  if (command == "mkdir") return operands >= 1 ? make_directory_command(words[i]) : 1;
  if (command == "mv") return operands >= 2 ? move_command(words[i], words[i + 1]) : 1;
  return 0;
}
