// Process start-up and exit: options, the data folder, the window placement
// kept in the settings store, the host state, the three worker threads in
// their order, the event loop, and the orderly exit (CNC thread stopped at a
// pass boundary, file server between requests, images saved, then the
// hardware emulation ended).
#include "interpreter/motion_trace.h"
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <cstdlib>
#include <string>
#include <thread>

#include "emulator/host.h"
#include "emulator/script_programs.h"
#include "emulator/board_devices.h"
#include "emulator/hw_emulation.h"
#include "emulator/hw_hooks.h"
#include "emulator/keys.h"
#include "emulator/memory_images.h"
#include "emulator/platform/backend.h"
#include "emulator/platform/platform.h"
#include "emulator/run_stats.h"
#include "emulator/screen_output.h"
#include "emulator/serial_keypad.h"
#include "emulator/serial_ports.h"
#include "executive/bbu_layout.h"
#include "executive/control_ram.h"
#include "executive/controller_mailbox.h"
#include "executive/main_loop.h"
#include "executive/mode_words.h"
#include "pages/factory_parameters.h"
#include "program/block_store.h"
#include "transfer/boot_info.h"

#if __has_include("emulator/file_server.h")
#include "emulator/file_server.h"
#define ZELK_HAVE_FILE_SERVER 1
#endif
#if __has_include("emulator/resources.h")
#include "emulator/resources.h"
#define ZELK_HAVE_RESOURCES 1
#endif
#if __has_include("executive/key_codes.h")
#include "executive/key_codes.h"
#define ZELK_HAVE_KEY_CODES 1
#endif
#if __has_include("screen/frame_buffer_driver.h")
#include "screen/frame_buffer_driver.h"
#define ZELK_HAVE_FB_DRIVER 1
#endif

static std::mutex cnc_thread_mutex;  // guards cnc_thread (UI and hw-emulation threads)
static std::thread cnc_thread;
static std::thread file_server_thread;
static std::thread hw_emulation_thread;

// --- CNC thread ---

// Every CNC thread, the first and a restarted one, starts the control on
// The CNC thread's work before it sleeps: the glyphs it kept back are
// painted, so the picture is whole whenever the script or the window looks.
// Once the script driver will look at nothing but the text map, only the
// owed text is drawn (it writes the text map); the pixels stay kept until
// something drawn over them or reading them paints them, or the thread ends.
static void paint_before_sleep() {
  if (platform::pixels_unwatched())
    fb_pay_owed_text_paint();
  else
    flush_deferred_glyphs();
}

// RAM set to its start values by the areas' resets (not merely zeroed), as a
// new process would; the memory images, the key queue and the other threads
// stay as they are.
static void cnc_thread_main() {
  platform::name_thread("cnc");
  platform::thread_enter_clock();
  reset_control_ram();
  reset_exit_words();
  // Glyphs drawn again within a tick are painted once, before the thread
  // sleeps (paint_before_sleep).
  glyph_deferral_on = true;
  platform::set_sleep_hook(paint_before_sleep);
  try {
    run_control_main_loop();
  } catch (const cnc_thread_restart&) {
    // ended for a restart; the hardware-emulation thread starts a new one
  } catch (const cnc_thread_stop&) {
    // the program is ending: nothing is left half done for the save
    end_operation_for_exit();
  }
  flush_deferred_glyphs();
  flush_motion_trace();
  platform::set_sleep_hook(nullptr);
  platform::thread_leave_clock();
}

bool start_cnc_thread() {
  std::lock_guard<std::mutex> lock(cnc_thread_mutex);
  if (host_stopping.load()) return false;
  if (cnc_thread.joinable()) cnc_thread.join();
  platform::reserve_clock_thread();
  cnc_thread_may_rest.store(true);
  try {
    cnc_thread = std::thread(cnc_thread_main);
  } catch (const std::system_error&) {
    platform::cancel_clock_reservation();
    platform::message_box("Could not start CNC thread", "ZelkWin", platform::box_icon::error);
    return false;
  }
  return true;
}

static std::atomic<bool> file_server_thread_done;  // set as the file-server thread ends

static void file_server_thread_main() {
  platform::name_thread("file-server");
#ifdef ZELK_HAVE_FILE_SERVER
  run_file_server();
#else
  platform::cancel_clock_reservation();
#endif
  file_server_thread_done.store(true, std::memory_order_release);
}

// Real time the exit grants the file server to finish the request it is in.
static constexpr int file_server_stop_grace_ms = 3000;

// --- host state ---

// An image file that is there but cannot be read is named with the reason;
// the file is left alone and the save at exit goes beside it.
static void report_unreadable_image(const char* name, const image_file_rec& file, const char* consequence) {
  if (!file.unreadable) return;
  char text[320];
  std::snprintf(text, sizeof text,
                "The memory image %s cannot be read (%s): %s. The file is left as it is; the memory is saved "
                "beside it at exit.",
                name, file.reason, consequence);
  platform::message_box(text, "ZelkWin", platform::box_icon::error);
}

void start_host_control() {
  clear_key_queue();
  uint8_t loaded = load_memory_images();
  // Each image stands on its own: a missing battery-backed image starts the
  // control cleared with model 1's factory parameters; a missing flash image
  // gives erased flash and leaves a good battery-backed image alone.
  if (!(loaded & 1)) {
    std::memset(bbu_image, 0, sizeof bbu_image);
    set_factory_parameters(1);
    if constexpr (is_mill) load_shipped_changer();
  }
  if (!(loaded & 2)) std::memset(flash_image, 0xFF, sizeof flash_image);
  report_unreadable_image(bbu_image_file_name(), bbu_image_file, "the control runs on factory values");
  report_unreadable_image(flash_image_file_name(), flash_image_file, "the flash starts erased");
  std::memset(operator_station_image, 0xFF, sizeof operator_station_image);
  std::memset(host_text_chars, ' ', sizeof host_text_chars);
  // The emulated file-server board's identity, cached where the board
  // detection looks for it. The record is initialised first, so the
  // control's own first initialisation does not wipe the identity again.
  ensure_boot_info();
  boot_info_rec* boot = get_boot_info();
  boot->board_type = 2;
  boot->board_major = 12;
  boot->board_minor = 1;
#ifdef ZELK_HAVE_RESOURCES
  load_languages();
  load_fonts();
#endif
  std::snprintf(software_id_text, sizeof software_id_text, "*Z4W");
  std::memset(k_bits, 0xFF, sizeof k_bits);
#ifdef ZELK_HAVE_FB_DRIVER
  set_screen_option(0xFF);  // the frame-buffer driver is the host's (its video type 'W' comes with its install)
#endif
  memory_top_word = bbu_area_last;
#ifdef ZELK_HAVE_RESOURCES
  load_bitmap_resource();
#endif
  std::snprintf(build_stamp[0], sizeof build_stamp[0], "Oct 09 2006");
  std::snprintf(build_stamp[1], sizeof build_stamp[1], "10:00:00");
}

void save_memory_images_on_exit() {
  if (!save_memory_images()) {
    // A save goes through a temporary file, so files that were there stay;
    // the box says so only when there were some.
    struct stat st;
    bool kept = stat(bbu_image_file_name(), &st) == 0 || stat(flash_image_file_name(), &st) == 0;
    platform::message_box(kept ? "The memory images could not be saved; the previous files are kept."
                               : "The memory images could not be saved.",
                          "ZelkWin", platform::box_icon::error);
  }
  for (const image_file_rec* file : {&bbu_image_file, &flash_image_file}) {
    if (!file->saved_as[0]) continue;
    char text[160];
    std::snprintf(text, sizeof text, "The memory image was saved to %s.", file->saved_as);
    platform::message_box(text, "ZelkWin", platform::box_icon::information);
  }
}

void stop_host_threads() {
  host_stopping.store(true, std::memory_order_release);
  wake_file_server();
  platform::release_clock();
  {
    std::lock_guard<std::mutex> lock(cnc_thread_mutex);
    if (cnc_thread.joinable()) cnc_thread.join();
  }
  // The images are saved before anything waits on the file server: a
  // server stuck in a request must not cost the operator's memory. The wait
  // for it is bounded; a server that does not end is left to the process exit.
  save_memory_images_on_exit();
  if (file_server_thread.joinable()) {
    for (int waited = 0; waited < file_server_stop_grace_ms && !file_server_thread_done.load(); waited += 10)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (file_server_thread_done.load()) {
      file_server_thread.join();
    } else {
      std::fprintf(stderr, "zelk4win: the file server did not stop within %d ms; leaving it\n",
                   file_server_stop_grace_ms);
      file_server_thread.detach();
    }
  }
  hw_emulation_stopping.store(true, std::memory_order_release);
  wake_hardware_emulation();
  if (hw_emulation_thread.joinable()) hw_emulation_thread.join();
}

// --- window placement (registry stand-in) ---

static void read_window_placement(int* x, int* y) {
  int32_t sx = 0, sy = 0;
  if (!platform::settings_get_int("StartX", &sx) || !platform::settings_get_int("StartY", &sy)) {
    platform::settings_set_int("StartX", 0);
    platform::settings_set_int("StartY", 0);
    sx = sy = 0;
  }
  if (sx == -1) sx = desktop_width;
  *x = sx;
  *y = sy;
}

static void store_window_placement() {
  int x, y;
  if (!platform::get_window_position(platform::window_id::main, &x, &y)) return;
  platform::settings_set_int("StartX", x);
  platform::settings_set_int("StartY", y);
}

// --- event callbacks (UI thread) ---

static void on_key(platform::key_message m, int vk) { handle_window_key(m, vk); }

static void on_command(int command) {
  if (command == 40004) platform::quit(0);
  if (command == 40050) restart_requested.store(0xFF, std::memory_order_release);
}

static void post_control_key(int code) { post_key(int16_t(code), 0); }

static int resolve_key_name(const char* name) {
#ifdef ZELK_HAVE_KEY_CODES
  return key_code_by_name(name);
#else
  (void)name;
  return -1;
#endif
}

static void write_stats(const char* label) { write_run_stats(label); }

static uint32_t refused_writes() { return refused_edit_writes.load(std::memory_order_relaxed); }

static bool write_snapshot(const char* path) { return write_screen_bmp(path); }

static std::string screen_text() {
#ifdef ZELK_HAVE_FB_DRIVER
  static char buffer[54 * 130 + 1];
  dump_screen_text(buffer, sizeof buffer);
  return buffer;
#else
  return std::string();
#endif
}

// --- signals ---
// SIGINT and SIGTERM are blocked in every thread and taken by one thread of
// their own with sigwait, which asks the event loop to end like a closed
// window: the CNC thread stops at a pass boundary and the images are saved.
// Nothing runs in signal-handler context. SIGUSR1 ends the thread at exit.

static std::thread signal_thread;
static std::atomic<bool> signal_thread_ending;

static sigset_t stop_signals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGUSR1);
  return set;
}

static void signal_thread_main() {
  sigset_t set = stop_signals();
  for (;;) {
    int sig = 0;
    if (sigwait(&set, &sig) != 0) continue;
    if (signal_thread_ending.load()) return;
    if (sig == SIGINT || sig == SIGTERM) platform::quit(0);
  }
}

// Called first in host_main, before any thread exists, so that every thread
// inherits the blocked signals; a signal that comes before the signal thread
// runs stays pending until it does.
static void block_stop_signals() {
  sigset_t set = stop_signals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

// Started once the platform layer is up and stopped before it is shut down,
// since the thread calls into it.
static void start_signal_thread() {
  signal_thread_ending.store(false);
  signal_thread = std::thread(signal_thread_main);
}

static void stop_signal_thread() {
  if (!signal_thread.joinable()) return;
  signal_thread_ending.store(true);
  pthread_kill(signal_thread.native_handle(), SIGUSR1);
  signal_thread.join();
  sigset_t set = stop_signals();
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

// --- options ---

static const char usage_text[] =
    "usage: zelk4win [--headless] [--script FILE] [--virtual-clock|--real-clock]\n"
    "                [--data-dir DIR] [--serial PATH|pty] [--aux-serial PATH|pty]\n"
    "                [--serial-keypad PATH|pty] [--stats FILE] [--motion-trace FILE] [--help]\n"
    "\n"
    "  --headless            run without a window; keys come from the key script\n"
    "  --script FILE         key script of a headless run (a relative FILE is taken\n"
    "                        from the directory the program was started in)\n"
    "  --virtual-clock       time moves only while the script waits (the default\n"
    "                        of a scripted run)\n"
    "  --real-clock          time runs on the real clock\n"
    "  --data-dir DIR        the data folder: memory images, drive folders,\n"
    "                        snapshots (default: the current directory)\n"
    "  --serial PATH|pty     attach the RS-232 port to a tty or a new pseudo-terminal\n"
    "  --aux-serial PATH|pty attach the auxiliary RS-232 port\n"
    "  --serial-keypad PATH|pty  attach the serial keypad\n"
    "  --stats FILE          append the run's counters to FILE\n"
    "  --motion-trace FILE   write one line per move as it completes to FILE\n"
    "  --help                show this text and exit\n"
    "\n"
    "Exit status: 0 normal end, 1 a key script step failed, 2 bad command line or\n"
    "unreadable script, 3 data folder held by another control or not usable,\n"
    "4 no display for the window (run with --headless).\n";

static std::string motion_trace_file;  // --motion-trace FILE, empty without

// Reads the command line; returns what was wrong with it in one line, or an
// empty text when it is fine.
static std::string parse_options(int argc, char** argv, platform::run_options* o, std::string* data_dir,
                                 std::string* stats_file, bool* help) {
  bool clock_chosen = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    std::string missing = "option " + a + " needs an argument";
    auto value = [&](std::string* out) {
      if (i + 1 >= argc) return false;
      *out = argv[++i];
      return true;
    };
    if (a == "--help") {
      *help = true;
    } else if (a == "--headless") {
      o->headless = true;
    } else if (a == "--script") {
      if (!value(&o->script)) return missing;
    } else if (a == "--virtual-clock") {
      o->virtual_clock = true, clock_chosen = true;
    } else if (a == "--real-clock") {
      o->virtual_clock = false, clock_chosen = true;
    } else if (a == "--data-dir") {
      if (!value(data_dir)) return missing;
    } else if (a == "--serial") {
      if (!value(&o->serial_port)) return missing;
    } else if (a == "--aux-serial") {
      if (!value(&o->aux_serial_port)) return missing;
    } else if (a == "--serial-keypad") {
      if (!value(&o->serial_keypad)) return missing;
    } else if (a == "--stats") {
      if (!value(stats_file)) return missing;
    } else if (a == "--motion-trace") {
      if (!value(&motion_trace_file)) return missing;
    } else if (!a.empty() && a[0] == '-') {
      return "unknown option " + a;
    } else {
      return "unexpected argument " + a;
    }
  }
  if (!o->script.empty() && !o->headless) return "--script needs --headless";
  // A scripted run is deterministic unless the real clock is asked for.
  if (!clock_chosen) o->virtual_clock = o->headless && !o->script.empty();
  return std::string();
}

static std::string current_directory() {
  char cwd[4096];
  return getcwd(cwd, sizeof cwd) ? cwd : ".";
}

// A relative path as seen from the directory the program was started in.
static std::string absolute_path(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  return current_directory() + "/" + path;
}

// Makes every folder of a path (mkdir -p).
static bool make_folders(const std::string& path) {
  std::string part;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') {
      if (!part.empty()) mkdir(part.c_str(), 0777);
    }
    if (i < path.size()) part += path[i];
  }
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// --- the data folder: one control at a time ---
// An exclusive flock on "zelk4win.lock" in the data folder, held for the
// whole run. The kernel drops it when the holder ends in any way, so a crash
// never leaves the folder locked. The holder writes its process id into the
// file for the refusal message of the next start.

static const char lock_file_name[] = "zelk4win.lock";
static int data_folder_lock_fd = -1;

// False when another running control holds the folder; *holder is then its
// process id as the file gives it. A folder that cannot hold a lock file
// (not writable) is not refused here: the write check reports it.
static bool lock_data_folder(std::string* holder) {
  int fd = open(lock_file_name, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) fd = open(lock_file_name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return true;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    char text[32] = {};
    ssize_t got = pread(fd, text, sizeof text - 1, 0);
    while (got > 0 && (text[got - 1] == '\n' || text[got - 1] == ' ')) text[--got] = 0;
    *holder = got > 0 ? text : "";
    close(fd);
    return false;
  }
  char pid[32];
  int length = std::snprintf(pid, sizeof pid, "%ld\n", long(getpid()));
  if (ftruncate(fd, 0) != 0 || pwrite(fd, pid, size_t(length), 0) != length) {
    // the lock holds without the id; only a refusal text will miss it
  }
  data_folder_lock_fd = fd;
  return true;
}

static void unlock_data_folder() {
  if (data_folder_lock_fd < 0) return;
  close(data_folder_lock_fd);
  data_folder_lock_fd = -1;
}

// True when the memory images can be written: "memory" is made now and a
// probe file is created in it and removed.
static bool data_folder_writable() {
  mkdir("memory", 0777);
  const char probe[] = "memory/.write-probe";
  int fd = open(probe, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  close(fd);
  unlink(probe);
  return true;
}

// True when a window system can be reached: DISPLAY is set, a Wayland socket
// exists (WAYLAND_DISPLAY, or wayland-0, in XDG_RUNTIME_DIR), or
// SDL_VIDEODRIVER names a driver.
static bool display_found() {
  const auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != 0;
  };
  if (set("SDL_VIDEODRIVER") || set("DISPLAY")) return true;
  std::string socket = set("WAYLAND_DISPLAY") ? std::getenv("WAYLAND_DISPLAY") : "wayland-0";
  if (socket[0] != '/') {
    if (!set("XDG_RUNTIME_DIR")) return false;
    socket = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/" + socket;
  }
  struct stat st;
  return stat(socket.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

int host_main(int argc, char** argv) {
  platform::run_options options;
  std::string data_dir, stats_file;
  bool help = false;
  std::string wrong = parse_options(argc, argv, &options, &data_dir, &stats_file, &help);
  if (!wrong.empty()) {
    std::fprintf(stderr, "zelk4win: %s\n%s", wrong.c_str(), usage_text);
    return 2;
  }
  if (help) {
    std::fputs(usage_text, stdout);
    return 0;
  }
  // The script and a relative stats file are found from where the program
  // was started, and a script that cannot be read ends the run before
  // anything is created.
  options.script = absolute_path(options.script);
  set_run_stats_file(absolute_path(stats_file));
  if (!motion_trace_file.empty() && !open_motion_trace(absolute_path(motion_trace_file).c_str())) {
    std::fprintf(stderr, "zelk4win: cannot write motion trace %s: %s\n", motion_trace_file.c_str(), std::strerror(errno));
    return 2;
  }
  if (!options.script.empty()) {
    FILE* f = std::fopen(options.script.c_str(), "r");
    if (!f) {
      std::fprintf(stderr, "zelk4win: cannot open script %s: %s\n", options.script.c_str(), std::strerror(errno));
      return 2;
    }
    std::fclose(f);
  }
  // A windowed start with no window system to show it on ends here, before
  // the data folder is touched, and says how to run without a window.
  if (!options.headless && !display_found()) {
    std::fprintf(stderr,
                 "zelk4win: no display found (DISPLAY is not set and there is no Wayland socket).\n"
                 "To run without a window use --headless with a key script: zelk4win --headless --script FILE\n");
    return 4;
  }
  if (!data_dir.empty() && (!make_folders(data_dir) || chdir(data_dir.c_str()) != 0)) {
    std::fprintf(stderr, "zelk4win: cannot use data folder %s\n", data_dir.c_str());
    return 3;
  }
  const std::string folder_name = data_dir.empty() ? current_directory() : data_dir;
  block_stop_signals();

  platform::host_callbacks cb;
  cb.on_key = on_key;
  cb.on_mouse_down = handle_mouse_down;
  cb.on_mouse_move = handle_mouse_move;
  cb.on_wheel = handle_mouse_wheel;
  cb.on_focus_lost = release_key_modifiers;
  cb.on_command = on_command;
  cb.post_control_key = post_control_key;
  cb.resolve_key_name = resolve_key_name;
  cb.write_snapshot = write_snapshot;
  cb.screen_text = screen_text;
  cb.write_stats = write_stats;
  cb.store_setting = store_setting_from_script;
  cb.load_program = load_program_from_script;
  cb.store_parameter = store_parameter_from_script;
  cb.hold_input = hold_input_from_script;
  cb.inject_fault = inject_fault_from_script;
  cb.refused_writes = refused_writes;
  if (!platform::init(options, cb)) {
    platform::message_box("ERROR! SOMETHING WENT WRONG!", "ZelkWin", platform::box_icon::error);
    return -1;
  }
  std::string holder;
  if (!lock_data_folder(&holder)) {
    std::string text = "The data folder " + folder_name + " is in use by another control" +
                       (holder.empty() ? std::string() : " (process " + holder + ")") + ".";
    platform::message_box(text.c_str(), "ZelkWin", platform::box_icon::error);
    platform::shutdown();
    return 3;
  }
  start_signal_thread();
  image_autosave_enabled.store(data_folder_writable());
  if (!image_autosave_enabled.load()) {
    std::string text = "The data folder " + folder_name +
                       " cannot be written: the memory images will not be saved at exit.";
    platform::message_box(text.c_str(), "ZelkWin", platform::box_icon::error);
  }

  platform::get_desktop_size(&desktop_width, &desktop_height);
  int x = 0, y = 0;
  read_window_placement(&x, &y);
  if (!platform::create_window(platform::window_id::main, main_window_title, x, y, main_window_width,
                               main_window_height)) {
    platform::message_box("ERROR! SOMETHING WENT WRONG!", "ZelkWin", platform::box_icon::error);
    stop_signal_thread();
    platform::shutdown();
    unlock_data_folder();
    return -1;
  }
  create_frame_buffers();
  current_display = -1;
  tick_count.store(0);
  start_host_control();
  open_serial_ports();
  platform::show_window(platform::window_id::main);

  start_cnc_thread();
  platform::reserve_clock_thread();
  file_server_thread_done.store(false);
  file_server_thread = std::thread(file_server_thread_main);
  platform::reserve_clock_thread();
  hw_emulation_thread = std::thread([] {
    platform::name_thread("hw-emulation");
    run_hardware_emulation();
  });
  create_keypad_window(x, y);
  start_serial_keypad();

  int status = platform::run_event_loop();

  store_window_placement();
  close_serial_keypad_port();
  stop_host_threads();
  write_run_stats("exit");
  close_serial_ports();
  stop_signal_thread();
  platform::shutdown();
  unlock_data_folder();
  return status;
}
