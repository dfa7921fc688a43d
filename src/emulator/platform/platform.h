// The platform layer: the little of a desktop system that the host subsystem
// needs (windows, input, the screen copy, message boxes, a settings store,
// time, serial lines), behind one interface with two back ends: SDL2 for the
// interactive program and a headless one driven by a key script. Only the
// host subsystem (src/emulator) calls it.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// Window messages as the host's window procedures see them.
enum class key_message : uint8_t { key_down, key_up, sys_key_down, sys_key_up };
enum class mouse_button : uint8_t { left, right, middle };
enum class window_id : uint8_t { main, keypad };
enum class box_icon : uint8_t { none, error, information };

// What the host layer wants to hear about. Called on the UI thread only.
struct host_callbacks {
  // A key with its Windows-style virtual-key number (Alt-held keys arrive as
  // sys_key_down/sys_key_up, as the key tables expect).
  void (*on_key)(key_message msg, int virtual_key) = nullptr;
  void (*on_mouse_down)(window_id w, mouse_button b, int x, int y) = nullptr;
  void (*on_mouse_move)(window_id w, int x, int y) = nullptr;
  void (*on_wheel)(int delta) = nullptr;  // +120 / -120 per notch
  void (*on_focus_lost)() = nullptr;      // held modifiers must be released
  void (*on_close)() = nullptr;           // the main window was asked to close
  void (*on_command)(int command) = nullptr;  // 40004 exit, 40050 restart
  // Headless script support: a control key posted untranslated, a key name
  // resolved to its code (-1 unknown), the screen written as a BMP file and
  // the screen's text as lines.
  void (*post_control_key)(int code) = nullptr;
  int (*resolve_key_name)(const char* name) = nullptr;
  bool (*write_snapshot)(const char* path) = nullptr;
  std::string (*screen_text)() = nullptr;
  void (*write_stats)(const char* label) = nullptr;  // the script's `stats LABEL`
  // Stores setting n (1..200) on the CNC thread as its own writers do;
  // false with the reason when it cannot.
  bool (*store_setting)(int n, int32_t value, std::string* error) = nullptr;
  // Loads the program text file at path into program memory on the CNC
  // thread; false with the loader's reason when it failed.
  bool (*load_program)(const char* path, std::string* error) = nullptr;
  // The same for operator parameter n (1..829), with the derived machine values renewed.
  bool (*store_parameter)(int n, int32_t value, std::string* error) = nullptr;
  // Holds emulated discrete input n (1..64) at on (0 or 1) until held again.
  bool (*hold_input)(int n, int on, std::string* error) = nullptr;
  // inject NAME [INDEX] VALUE: a fault or reading of the emulated board.
  bool (*inject_fault)(const std::string& name, long index, long value, std::string* error) = nullptr;
  // Editor writes refused so far because their place lay outside the edited program.
  uint32_t (*refused_writes)() = nullptr;
};

// Options of a run, from the command line.
struct run_options {
  bool headless = false;
  bool virtual_clock = false;  // headless only: time moves only when the script waits
  std::string script;          // headless key script
  std::string serial_port;     // --serial PATH or "pty": RS-232 port 2
  std::string aux_serial_port; // --aux-serial PATH or "pty": auxiliary port 1
  std::string serial_keypad;   // --serial-keypad PATH or "pty"
};

// --- life cycle (UI thread) ---
bool init(const run_options& options, const host_callbacks& callbacks);
// Creates a window with a client area of w x h; x, y is the top-left corner.
bool create_window(window_id w, const char* title, int x, int y, int width, int height);
void show_window(window_id w);
bool get_window_position(window_id w, int* x, int* y);
// Desktop size, for the window placement.
void get_desktop_size(int* width, int* height);
// Runs the event loop until quit() is called or the main window closes.
// Returns the exit status of the run (a failed script step gives non-zero).
int run_event_loop();
// Ends the event loop (any thread).
void quit(int status);
void shutdown();

// --- screen (any thread) ---
// The 8-bit picture of a window; present_rect copies a rectangle of it
// through the 3-3-2 palette (or the window's own palette) to the window.
void set_window_pixels(window_id w, const uint8_t* pixels, int stride, int width, int height,
                       const uint32_t* palette_argb);
void present_rect(window_id w, int x, int y, int width, int height);
// Frames shown in the windows so far (the benchmark reads it).
uint64_t presented_frames();

// --- dialogs (any thread; block the caller until dismissed) ---
void message_box(const char* text, const char* caption, box_icon icon);
// Asks for a file name to save under; false when the operator cancels.
bool prompt_save_name(const std::string& suggested, std::string* chosen);

// --- settings store standing for the registry (any thread) ---
bool settings_get_int(const char* key, int32_t* value);  // false when absent
bool settings_set_int(const char* key, int32_t value);
bool settings_get_text(const char* key, std::string* value);
bool settings_set_text(const char* key, const std::string& value);

// --- time (any thread) ---
uint64_t now_ms();        // monotonic milliseconds; virtual when the clock is
void sleep_ms(uint32_t ms);
// Work the calling thread owes before it sleeps or waits on a message box
// (the CNC thread paints the glyphs it kept back); null for none.
void set_sleep_hook(void (*hook)());
// Sleeps up to ms milliseconds of the real clock while *word still holds
// seen; wake_word ends the sleep of every thread waiting on the word. A thread
// that has nothing to do until a deadline or another thread's signal sleeps
// here instead of waking every millisecond to look.
void sleep_until_woken(std::atomic<uint32_t>* word, uint32_t seen, uint32_t ms);
void wake_word(std::atomic<uint32_t>* word);
// --- write watch (one thread) ---
// Tells which pages of an area were written, so a caller that keeps a copy of
// the area compares only those. Where the system can (a Linux kernel with
// asynchronous user-fault write protection and the pagemap scan), the kernel
// marks each page at its first write and the look reads and clears the marks
// in one step; writes by the kernel itself (a read() into the area) count
// too. Elsewhere every page counts as written at every look.
inline constexpr size_t write_watch_page_size = 4096;
// Starts watching the area (its start on a page boundary); false when the
// system cannot watch it.
bool start_write_watch(void* start, size_t size);
// For each page of a watched area written since the last take (or the
// start), sets its byte in written (one byte a page) and clears the page's
// mark; other bytes are left. A write made during the take is told at the
// next. False, with every byte set, when the area is not watched or the look
// failed (the watch then ends: every later take sets every byte too).
bool take_written_pages(void* start, size_t size, uint8_t* written);
// Names the calling thread (seen in /proc and by debuggers).
void name_thread(const char* name);
// Threads that take part in the virtual clock register themselves, so the
// script can wait until every one of them is asleep before time moves on.
// A thread's creator reserves its place first (reserve_clock_thread), so time
// cannot run ahead while the new thread is still starting; the new thread's
// thread_enter_clock takes up a reserved place when there is one.
void reserve_clock_thread();
void cancel_clock_reservation();  // the reserved thread could not be started
void thread_enter_clock();
void thread_leave_clock();
// Lets virtual sleeps return at once (the program is ending).
void release_clock();
// On the virtual clock a registered thread with a steady beat of work (the
// emulation's passes, an idle server's look) hands that beat to the clock
// instead of sleeping between beats: step runs first_wake milliseconds from
// now and then wherever time reaches the wake it asks for (its result, in
// milliseconds), on whichever thread moved the clock there, while every other
// thread on the clock sleeps. That costs no thread switch a beat and keeps
// the run the same from one try to the next. A step returns 0 to give the
// thread its loop back. True once the loop is given back (also when the
// clock is released); false at once on the real clock, where the caller
// sleeps as it always did. With a word, a wake of it (wake_word) runs the
// step at once, at the time of the wake; seen is the word as the caller last
// looked at it, and a word woken since returns true at once.
bool run_steps_on_clock(uint32_t (*step)(), uint32_t first_wake, std::atomic<uint32_t>* word = nullptr,
                        uint32_t seen = 0);

// --- serial lines (each line used by one thread at a time) ---
// A tty device, or a pseudo-terminal this program creates: its peer opens
// the slave side by the printed name. Reads and writes never block.
struct serial_line {
  int fd = -1;         // the line; for a pseudo-terminal its master side
  int mode_fd = -1;    // where the line's mode is set; -1 for a pseudo-terminal once open
  int hold_fd = -1;    // a pseudo-terminal's own slave end, kept open so the line never hangs up
  std::string name;    // device path, or the slave's name
  int32_t error_counts[5] = {};  // line-error counters last seen: overrun, parity, framing, break, overflow
};
enum class serial_parity : uint8_t { none, even, odd, space };
struct serial_line_mode {
  int32_t baud = 9600;
  uint8_t data_bits = 8;  // 7 or 8
  serial_parity parity = serial_parity::none;
  uint8_t stop_bits = 1;  // 1 or 2
  bool xon_xoff = false;  // software flow control
  bool rts_cts = false;   // hardware flow control
};
// Opens "pty" (a new pseudo-terminal) or a tty device path, exclusively,
// in raw 9600 8N1. False when it cannot (also for a path that is no terminal).
bool serial_open(const std::string& what, serial_line* line);
void serial_close(serial_line* line);
// Raw (non-canonical, no character translation, no echo) with the mode's
// speed, framing and flow control. A pseudo-terminal has no line to set: it
// starts raw and its peer owns the terminal's mode from then on (true).
bool serial_set_mode(const serial_line& line, const serial_line_mode& mode);
int32_t serial_bytes_waiting(const serial_line& line);  // received bytes not yet read
int serial_read_byte(const serial_line& line);           // the next byte, -1 when none waits
int serial_write_byte(const serial_line& line, uint8_t byte);  // 0 sent, 1 the line cannot take it now, -1 failed
// Line errors since the last call: 0x10 overrun, 0x20 parity, 0x40 framing,
// 0x80 break, 0x100 buffer overflow (a pseudo-terminal has none).
uint16_t serial_error_bits(serial_line* line);

// The run's options as given to init.
const run_options& options();

}  // namespace platform
