// Headless back end: no window system. The frame buffer stays in memory,
// input comes from a key script run on the UI (main) thread, message boxes
// are logged to standard error and dismissed, snapshots and screen text go
// to files. With the virtual clock, time moves only when the script waits.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "emulator/keys.h"
#include "emulator/platform/backend.h"

namespace platform {
namespace {

// The bytes of a file; false when it cannot be read.
bool read_whole_file(const std::string& path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// The text with its clock, build and board-version comment lines (the lines
// a saved parameter file stamps with the moment and the build) each
// replaced by "(MASKED)".
std::string masked_stamp_lines(const std::string& text) {
  static const char* const prefixes[] = {"(DATE: ", "(TIME: ", "(RUN TIME ", "(VER ", "(TELDO#", "(FLOPPY VERSION ",
                                         "(VIDEO VERSION "};
  std::string out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    end = end == std::string::npos ? text.size() : end + 1;
    const std::string line = text.substr(at, end - at);
    bool stamp = false;
    for (const char* p : prefixes) stamp = stamp || line.rfind(p, 0) == 0;
    if (stamp) {
      const size_t close = line.find(')');
      out += "(MASKED)" + (close == std::string::npos ? std::string() : line.substr(close + 1));
    } else {
      out += line;
    }
    at = end;
  }
  return out;
}

struct headless_backend final : backend {
  host_callbacks cb;
  std::atomic<bool> quitting{false};
  std::atomic<uint32_t> quit_word{0};  // bumped by quit: ends the sleeps below at once
  std::atomic<int> quit_status{0};
  std::mutex box_mutex;
  std::vector<std::string> boxes;  // texts of message boxes shown so far
  std::atomic<int> presents{0};
  int window_x[2] = {0, 0}, window_y[2] = {0, 0};

  bool init(const host_callbacks& callbacks) override {
    cb = callbacks;
    return true;
  }
  bool create_window(window_id w, const char*, int x, int y, int, int) override {
    window_x[int(w)] = x;
    window_y[int(w)] = y;
    return true;
  }
  void show_window(window_id) override {}
  bool get_window_position(window_id w, int* x, int* y) override {
    *x = window_x[int(w)];
    *y = window_y[int(w)];
    return true;
  }
  void get_desktop_size(int* width, int* height) override {
    *width = 1920;
    *height = 1080;
  }
  void set_window_pixels(window_id, const uint8_t*, int, int, int, const uint32_t*) override {}
  void present_rect(window_id, int, int, int, int) override { presents.fetch_add(1); }
  uint64_t presented_frames() override { return 0; }  // no window
  void message_box(const char* text, const char* caption, box_icon) override {
    std::fprintf(stderr, "zelk4win: message box [%s] %s\n", caption, text);
    std::lock_guard<std::mutex> lock(box_mutex);
    boxes.emplace_back(text);
  }
  // Called from the signal handler too: only atomics here.
  void quit(int status) override {
    if (status) quit_status.store(status);
    quitting.store(true);
    wake_word(&quit_word);
  }
  // Sleeps for real until the time is up or the program ends; an exit
  // request wakes it at once.
  void wait_real(std::chrono::milliseconds length) {
    auto end = std::chrono::steady_clock::now() + length;
    for (;;) {
      uint32_t seen = quit_word.load();
      if (quitting.load()) return;
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left <= std::chrono::milliseconds(0)) return;
      sleep_until_woken(&quit_word, seen, uint32_t(std::min<int64_t>(left.count(), 1000)));
    }
  }
  void shutdown() override {}

  std::string script_dir;  // folder of the script: relative file names are taken from it

  int run_event_loop() override;
  bool run_script(const std::string& path);
  std::string script_file(const std::string& name) const;
  bool run_line(const std::string& line, std::string* error);
  void wait_ticks(long ticks);
};

// Splits a script line into words; a word in double quotes keeps its blanks.
std::vector<std::string> split_words(const std::string& line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(uint8_t(line[i]))) ++i;
    if (i >= line.size()) break;
    std::string w;
    if (line[i] == '"') {
      ++i;
      while (i < line.size() && line[i] != '"') {
        if (line[i] == '\\' && i + 1 < line.size()) ++i;
        w += line[i++];
      }
      ++i;
    } else {
      while (i < line.size() && !std::isspace(uint8_t(line[i]))) w += line[i++];
    }
    words.push_back(w);
  }
  return words;
}

bool parse_number(const std::string& s, long* v) {
  if (s.empty()) return false;
  char* end = nullptr;
  errno = 0;
  *v = std::strtol(s.c_str(), &end, 0);
  return end && *end == 0 && errno == 0;
}

// Ranges of the script's numbers: every count is bounded, so no line of a
// script can overflow a number or keep the run going for hours.
constexpr long script_key_last = 255;        // key and pc-key codes 1..255
constexpr long script_coordinate_last = 4095;  // click X and Y 0..4095
constexpr long script_wheel_limit = 1000;    // wheel -1000..1000 notches
constexpr long script_wait_limit = 30000;    // wait and wait-text up to 10 minutes of ticks
constexpr long script_long_wait_limit = 1080000;  // wait-text ... long: up to 6 hours of ticks (benchmarks)

// A number of the script in lo..hi; otherwise the error names the range.
bool parse_number_in(const std::string& s, long lo, long hi, const char* what, long* v, std::string* error) {
  if (parse_number(s, v) && *v >= lo && *v <= hi) return true;
  *error = std::string(what) + " must be a number " + std::to_string(lo) + ".." + std::to_string(hi) +
           ", not '" + s + "'";
  return false;
}

// A table value: decimal (a leading 0 is not octal) or 0x hexadecimal.
bool parse_decimal_or_hex(const std::string& s, long* v) {
  if (s.empty()) return false;
  bool hex = s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
  char* end = nullptr;
  errno = 0;
  *v = std::strtol(s.c_str(), &end, hex ? 16 : 10);
  return end && *end == 0 && errno == 0;
}

// Waits in slices, so a request to end (SIGINT, SIGTERM) ends the wait
// soon: the real clock is looked at every 20 ms, the virtual one moves a
// virtual second at a time.
void headless_backend::wait_ticks(long ticks) {
  if (ticks <= 0) return;
  if (!clock_is_virtual()) {
    wait_real(std::chrono::milliseconds(ticks * 20));
    return;
  }
  for (long t = 0; t < ticks && !quitting.load(); t += 50)
    advance_virtual_clock(uint64_t(ticks - t < 50 ? ticks - t : 50) * 20);
}

// True for a script line that reads the pixels: a snapshot, the run
// statistics (the pixels drawn so far) and PrintScreen (the snapshot key).
bool looks_at_pixels(const std::string& line) {
  const std::vector<std::string> w = split_words(line);
  if (w.empty()) return false;
  if (w[0] == "snapshot" || w[0] == "stats") return true;
  long key = 0;
  return w[0] == "pc-key" && w.size() > 1 && parse_number(w[1], &key) && key == vk_print_screen;
}

std::string headless_backend::script_file(const std::string& name) const {
  if (name.empty() || name[0] == '/' || script_dir.empty()) return name;
  return script_dir + "/" + name;
}

bool headless_backend::run_line(const std::string& line, std::string* error) {
  std::vector<std::string> w = split_words(line);
  if (w.empty() || w[0][0] == '#') return true;
  const std::string& cmd = w[0];
  long n = 0;
  auto need = [&](size_t count) {
    if (w.size() < count + 1) {
      *error = "'" + cmd + "' needs " + std::to_string(count) + " argument(s)";
      return false;
    }
    return true;
  };
  if (cmd == "key") {
    if (!need(1)) return false;
    int code = -1;
    if (parse_number(w[1], &n))
      code = n >= 1 && n <= script_key_last ? int(n) : -1;
    else if (cb.resolve_key_name)
      code = cb.resolve_key_name(w[1].c_str());
    if (code <= 0 || code > 255) {
      *error = "unknown key '" + w[1] + "'";
      return false;
    }
    cb.post_control_key(code);
  } else if (cmd == "type") {
    if (!need(1)) return false;
    for (size_t i = 1; i < w.size(); ++i) {
      if (i > 1) cb.post_control_key(' ');
      for (char c : w[i]) cb.post_control_key(uint8_t(c));
    }
  } else if (cmd == "pc-key") {
    if (!need(1) || !parse_number_in(w[1], 1, script_key_last, "pc-key's virtual-key number", &n, error))
      return false;
    bool ctrl = false, shift = false, alt = false;
    for (size_t i = 2; i < w.size(); ++i) {
      if (w[i] == "ctrl") ctrl = true;
      else if (w[i] == "shift") shift = true;
      else if (w[i] == "alt") alt = true;
      else {
        *error = "unknown modifier '" + w[i] + "'";
        return false;
      }
    }
    if (shift) cb.on_key(key_message::key_down, 16);
    if (ctrl) cb.on_key(key_message::key_down, 17);
    if (alt) {
      cb.on_key(key_message::sys_key_down, 18);
      cb.on_key(key_message::sys_key_down, int(n));
      cb.on_key(key_message::sys_key_up, int(n));
      cb.on_key(key_message::sys_key_up, 18);
    } else {
      cb.on_key(key_message::key_down, int(n));
      cb.on_key(key_message::key_up, int(n));
    }
    if (ctrl) cb.on_key(key_message::key_up, 17);
    if (shift) cb.on_key(key_message::key_up, 16);
  } else if (cmd == "click") {
    long x, y;
    if (!need(2) || !parse_number_in(w[1], 0, script_coordinate_last, "click's X", &x, error) ||
        !parse_number_in(w[2], 0, script_coordinate_last, "click's Y", &y, error))
      return false;
    mouse_button b = mouse_button::left;
    window_id win = window_id::keypad;
    for (size_t i = 3; i < w.size(); ++i) {
      if (w[i] == "left") b = mouse_button::left;
      else if (w[i] == "right") b = mouse_button::right;
      else if (w[i] == "main") win = window_id::main;
      else if (w[i] == "keypad") win = window_id::keypad;
      else {
        *error = "unknown click option '" + w[i] + "'";
        return false;
      }
    }
    cb.on_mouse_down(win, b, int(x), int(y));
  } else if (cmd == "wheel") {
    if (!need(1) || !parse_number_in(w[1], -script_wheel_limit, script_wheel_limit, "wheel's notch count", &n, error))
      return false;
    for (long i = 0; i < (n < 0 ? -n : n); ++i) cb.on_wheel(n < 0 ? -120 : 120);
  } else if (cmd == "wait") {
    if (!need(1) || !parse_number_in(w[1], 0, script_wait_limit, "wait's tick count", &n, error)) return false;
    wait_ticks(n);
  } else if (cmd == "snapshot") {
    if (!need(1)) return false;
    if (!cb.write_snapshot || !cb.write_snapshot(script_file(w[1]).c_str())) {
      *error = "could not write snapshot " + w[1];
      return false;
    }
  } else if (cmd == "dump-text") {
    if (!need(1)) return false;
    std::ofstream out(script_file(w[1]));
    out << (cb.screen_text ? cb.screen_text() : std::string());
    if (!out) {
      *error = "could not write " + w[1];
      return false;
    }
  } else if (cmd == "expect-same-text") {
    // expect-same-text FILE: the screen's text equals a dump-text written
    // earlier; the first differing line is named.
    if (!need(1)) return false;
    std::ifstream in(script_file(w[1]), std::ios::binary);
    if (!in) {
      *error = "could not read " + w[1];
      return false;
    }
    const std::string before((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string now = cb.screen_text ? cb.screen_text() : std::string();
    if (now != before) {
      std::istringstream a(before), b(now);
      std::string la, lb;
      int line = 1;
      for (;; ++line) {
        const bool ga = bool(std::getline(a, la)), gb = bool(std::getline(b, lb));
        if (!ga || !gb || la != lb) {
          if (!ga) la.clear();
          if (!gb) lb.clear();
          while (!la.empty() && la.back() == ' ') la.pop_back();
          while (!lb.empty() && lb.back() == ' ') lb.pop_back();
          break;
        }
      }
      *error = "screen text differs from " + w[1] + " at line " + std::to_string(line) + ": \"" + lb +
               "\" instead of \"" + la + "\"";
      return false;
    }
  } else if (cmd == "expect-text" || cmd == "expect-no-text") {
    if (!need(1)) return false;
    std::string text = cb.screen_text ? cb.screen_text() : std::string();
    bool found = text.find(w[1]) != std::string::npos;
    if (found != (cmd == "expect-text")) {
      *error = (found ? "screen shows \"" : "screen does not show \"") + w[1] + "\"";
      return false;
    }
  } else if (cmd == "wait-text") {
    // wait-text "TEXT" MAX_TICKS [long]: waits tick by tick until the text
    // shows; "long" lets a whole-program benchmark wait for hours of ticks.
    if (!need(2)) return false;
    const bool long_wait = w.size() > 3 && w[3] == "long";
    if (w.size() > 3 && !long_wait) {
      *error = "wait-text takes only the word long after its tick limit";
      return false;
    }
    if (!parse_number_in(w[2], 0, long_wait ? script_long_wait_limit : script_wait_limit, "wait-text's tick limit",
                         &n, error))
      return false;
    for (long t = 0;; ++t) {
      std::string text = cb.screen_text ? cb.screen_text() : std::string();
      if (text.find(w[1]) != std::string::npos || quitting.load()) break;
      if (t >= n) {
        *error = "screen did not show \"" + w[1] + "\" within " + std::to_string(n) + " ticks";
        return false;
      }
      wait_ticks(1);
    }
  } else if (cmd == "expect-box") {
    if (!need(1)) return false;
    long count = 1;
    if (w.size() > 2 && !parse_number(w[2], &count)) {
      *error = "expect-box count must be a number";
      return false;
    }
    std::lock_guard<std::mutex> lock(box_mutex);
    long seen = 0;
    for (auto& b : boxes) seen += b == w[1];
    if (seen != count) {
      *error = "message box \"" + w[1] + "\" shown " + std::to_string(seen) + " time(s), expected " +
               std::to_string(count);
      return false;
    }
  } else if (cmd == "wait-file") {
    // wait-file PATH MAX_TICKS: waits tick by tick until a file exists (a
    // peer runner makes one when it has done its part).
    if (!need(2)) return false;
    if (!parse_number_in(w[2], 0, script_wait_limit, "wait-file's tick limit", &n, error)) return false;
    struct stat st;
    for (long t = 0;; ++t) {
      if (stat(script_file(w[1]).c_str(), &st) == 0 || quitting.load()) break;
      if (t >= n) {
        *error = "file " + w[1] + " did not appear within " + std::to_string(n) + " ticks";
        return false;
      }
      wait_ticks(1);
    }
  } else if (cmd == "expect-file") {
    if (!need(1)) return false;
    struct stat st;
    if (stat(script_file(w[1]).c_str(), &st) != 0) {
      *error = "file " + w[1] + " does not exist";
      return false;
    }
    if (w.size() > 2) {
      if (!parse_number(w[2], &n) || st.st_size != n) {
        *error = "file " + w[1] + " has " + std::to_string(st.st_size) + " bytes, expected " + w[2];
        return false;
      }
    }
  } else if (cmd == "expect-same-file") {
    // expect-same-file PATH REFERENCE [masked]: the file holds the reference's
    // bytes; with "masked" its clock, build and version lines are compared masked.
    if (!need(2)) return false;
    std::string got, want;
    if (!read_whole_file(script_file(w[1]), &got)) {
      *error = "file " + w[1] + " does not exist";
      return false;
    }
    if (!read_whole_file(script_file(w[2]), &want)) {
      *error = "reference " + w[2] + " does not exist";
      return false;
    }
    if (w.size() > 3 && w[3] == "masked") {
      got = masked_stamp_lines(got);
      want = masked_stamp_lines(want);
    }
    if (got != want) {
      size_t at = 0;
      while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
      *error = "file " + w[1] + " differs from " + w[2] + " at byte " + std::to_string(at);
      return false;
    }
  } else if (cmd == "expect-no-file") {
    if (!need(1)) return false;
    struct stat st;
    if (lstat(script_file(w[1]).c_str(), &st) == 0) {
      *error = "file " + w[1] + " exists";
      return false;
    }
  } else if (cmd == "expect-no-refused-write") {
    const uint32_t refused = cb.refused_writes ? cb.refused_writes() : 0;
    if (refused != 0) {
      *error = std::to_string(refused) + " editor write(s) refused outside the edited program";
      return false;
    }
  } else if (cmd == "stats") {
    if (!need(1)) return false;
    if (cb.write_stats) cb.write_stats(w[1].c_str());
  } else if (cmd == "setting" || cmd == "param") {
    // setting N VALUE / param N VALUE: VALUE decimal or 0x hexadecimal, as the table holds it.
    long value = 0;
    if (!need(2) || !parse_decimal_or_hex(w[1], &n) || !parse_decimal_or_hex(w[2], &value)) {
      if (error->empty()) *error = cmd + " needs a number and a value";
      return false;
    }
    if (value < INT32_MIN || value > long(UINT32_MAX)) {
      *error = cmd + " value " + w[2] + " does not fit 32 bits";
      return false;
    }
    auto store = cmd == "setting" ? cb.store_setting : cb.store_parameter;
    if (!store || !store(int(n), int32_t(uint32_t(value)), error)) {
      if (error->empty()) *error = cmd + " " + w[1] + " was not stored";
      return false;
    }
  } else if (cmd == "input") {
    // input N 0|1: holds emulated input N until it is held again.
    long on = 0;
    if (!need(2) || !parse_decimal_or_hex(w[1], &n) || !parse_decimal_or_hex(w[2], &on)) {
      if (error->empty()) *error = "input needs a number and 0 or 1";
      return false;
    }
    if (!cb.hold_input || !cb.hold_input(int(n), int(on), error)) {
      if (error->empty()) *error = "input " + w[1] + " was not held";
      return false;
    }
  } else if (cmd == "inject") {
    // inject NAME [INDEX] VALUE: the emulated board reports the fault or reading from its next pass.
    long index = -1, value = 0;
    const bool indexed = w.size() > 3;
    if (!need(2) || w.size() > 4 || (indexed && !parse_decimal_or_hex(w[2], &index)) ||
        !parse_decimal_or_hex(w[indexed ? 3 : 2], &value)) {
      if (error->empty()) *error = "inject needs a name, an index where the name takes one, and a value";
      return false;
    }
    if (!cb.inject_fault || !cb.inject_fault(w[1], index, value, error)) {
      if (error->empty()) *error = "inject " + w[1] + " was not taken";
      return false;
    }
  } else if (cmd == "load-program") {
    // load-program FILE: a relative FILE lies beside the script.
    if (!need(1)) return false;
    if (!cb.load_program || !cb.load_program(script_file(w[1]).c_str(), error)) {
      if (error->empty()) *error = "load-program " + w[1] + " failed";
      return false;
    }
  } else if (cmd == "restart") {
    cb.on_command(40050);
  } else if (cmd == "exit") {
    quitting.store(true);
  } else {
    *error = "unknown command '" + cmd + "'";
    return false;
  }
  return true;
}

bool headless_backend::run_script(const std::string& path) {
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "zelk4win: cannot open script %s\n", path.c_str());
    return false;
  }
  size_t slash = path.rfind('/');
  script_dir = slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // Past the last line that looks at the pixels the driver looks only at the
  // text map: the CNC thread may keep its glyphs' pixels back from then on.
  size_t last_look = 0;
  for (size_t i = 0; i < lines.size(); ++i)
    if (looks_at_pixels(lines[i])) last_look = i + 1;
  for (size_t i = 0; i < lines.size() && !quitting.load(); ++i) {
    if (i == last_look) set_pixels_unwatched();
    std::string error;
    if (!run_line(lines[i], &error)) {
      std::fprintf(stderr, "%s:%zu: %s\n", path.c_str(), i + 1, error.c_str());
      return false;
    }
  }
  return true;
}

int headless_backend::run_event_loop() {
  if (!options().script.empty()) {
    if (!run_script(options().script)) return 1;
    return quit_status.load();
  }
  // No script: run until something asks the program to end.
  for (;;) {
    uint32_t seen = quit_word.load();
    if (quitting.load()) break;
    sleep_until_woken(&quit_word, seen, 1000);
  }
  return quit_status.load();
}

}  // namespace

backend* make_headless_backend() { return new headless_backend; }

bool run_headless_script_line(backend* headless, const std::string& line, std::string* error) {
  return static_cast<headless_backend*>(headless)->run_line(line, error);
}

}  // namespace platform
