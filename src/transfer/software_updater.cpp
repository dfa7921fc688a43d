// The SOFTWARE UPDATE screen: its three windows with their check lists, the
// status texts drawn once each and in order (updater_step), the E-stop gate,
// and the step machine of the binary load and of the two board procedures.
// CNC thread, inside the ALARMS page's pass; the waits block the main loop
// as the procedure wants (the source, destination and key questions).
#include "transfer/software_update.h"

#include <cstring>

#include "diagnostics/online_monitor.h"
#include "emulator/hw_hooks.h"
#include "emulator/keys.h"
#include "emulator/memory_images.h"
#include "emulator/resources.h"
#include "emulator/tick_count.h"
#include "executive/discrete_io.h"
#include "executive/input_line.h"
#include "executive/io_numbers.h"
#include "executive/key_codes.h"
#include "executive/machine_conditions.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/main_loop.h"
#include "executive/periodic_service.h"
#include "executive/power_up.h"
#include "executive/reset.h"
#include "executive/switch_bits.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/language_boot.h"
#include "screen/languages.h"
#include "screen/status_bar.h"
#include "screen/window_widget.h"
#include "transfer/boot_info.h"
#include "transfer/device_manager.h"
#include "transfer/file_board.h"
#include "transfer/file_mailbox.h"
#include "transfer/file_requests.h"

int16_t updater_state;
int16_t updater_step;
int16_t updater_active;
int16_t binary_check_result;
int32_t update_load_address = update_flash_base;
int32_t update_file_size;
int16_t update_source_key;
char update_file_name[update_text_size] = " ";
int16_t update_write_errors;
int16_t update_read_errors;
int32_t flash_page_count;
window_rec updater_window;
window_rec requirements_window;
window_rec status_window;
window_rec update_complete_window;

namespace {

// Rows of the two check lists (REQUIREMENTS: ESTOP, FILE CHECK, VERSION
// CHECK; STATUS: MEMORY CHECK, LOADED, DONE).
constexpr int16_t check_row_y[3] = {2, 16, 30};
constexpr int16_t mark_x = 130;

// A text in the update window, left-aligned unless flags say otherwise.
void put_updater_text(int16_t x, int16_t y, int16_t width, const char* text, int16_t flags = 0) {
  draw_window_field_text(&updater_window, x, y, text, width, flags);
}
void put_updater_wrapped(int16_t x, int16_t y, int16_t width, int16_t height, const char* text) {
  draw_window_wrapped_text(&updater_window, x, y, width, height, text, 0);
}

void open_updater_window(window_rec* w, const char* title, int16_t x, int16_t y, int16_t width, int16_t height) {
  create_window(w, title, WINDOW_TITLE_BAND | WINDOW_TITLE_TEXT, 0, x, y, width, height);
  set_window_highlight(w, debug_display_mode == DEBUG_DISPLAY_MODE_ON ? 112 : 0, 255);
  draw_window(w, 1);
}

void check_list_labels(window_rec* w, const char* const (&labels)[3]) {
  for (int i = 0; i < 3; ++i) draw_window_field_text(w, 5, check_row_y[i], labels[i], 120, FIELD_RIGHT);
}

// A wait counted in ticks that keeps the periodic service going.
void wait_ticks_serviced(int32_t ticks) {
  const int32_t start = tick_count.load();
  while (tick_count.load() - start < ticks) {
    run_periodic_service();
    wait_pause_hw();
  }
}

bool major_above(int16_t v) { return file_board_version_major > v; }

// The model for an image: the typed model (or the control's own), trailing
// blanks cut, into model; the form the boot-info record keeps into field.
void take_model_text(char (&model)[update_text_size], char (&field)[8], bool typed) {
  if (typed) {
    take_input_text(model);
  } else {
    std::strncpy(model, model_name, sizeof model - 1);
    model[sizeof model - 1] = 0;
  }
  model[get_trimmed_length(model)] = 0;
  store_image_model_text(field, model);
}

int16_t source_code(int16_t key) {
  switch (key) {
    case 'F': return 1;
    case 'H': return 2;
    case 'U': return 3;
    case 'N': return 4;
    default: return 0;
  }
}

// A check that failed, or a load that failed: the message, a key, and the
// screen starts again; the boot-info record is left as it was.
void restart_after_error(const char* text) {
  put_updater_text(5, 300, 400, text);
  wait_key_serviced();
  updater_state = updater_start;
  reset_updater_state();
}

}  // namespace

// --- statuses ---

void draw_updater_status(int16_t code) {
  switch (code) {
    case 1:  // the three windows
      open_updater_window(&updater_window, "SOFTWARE UPDATE", 0, 0, 632, 476);
      set_window_opaque_text(&updater_window, 1);
      open_updater_window(&requirements_window, "REQUIREMENTS", 460, 20, 160, 70);
      open_updater_window(&status_window, "STATUS", 460, 100, 160, 70);
      updater_state = updater_waiting;
      updater_step = 1;
      break;
    case 2:
      put_updater_wrapped(5, 5, 400, 100,
                  "WELCOME TO THE ZELK CNC CONTROL SOFTWARE UPDATER IF THE CONTROL BINARY IS NOT IN THE ROOT "
                  "DIRECTORY OF ONE OF THE DEVICES, PLEASE PRESS RESET TO EXIT, AND COPY THE CONTROL BINARY TO "
                  "ONE OF THOSE LOCATIONS.");
      put_updater_text(5, 100, 400, "1) PRESS E-STOP IN, DO NOT RELEASE.");
      check_list_labels(&requirements_window, {"ESTOP", "FILE CHECK", "VERSION CHECK"});
      check_list_labels(&status_window, {"MEMORY CHECK", "LOADED", "DONE"});
      updater_step = 2;
      break;
    case 3:
      put_updater_text(5, 120, 400, "2) PRESS F1 TO LOAD CONTROL BINARY");
      if (file_board_type != 4) put_updater_text(30, 135, 400, "F2 TO UPDATE PC104, F3 TO RESTORE PC104 DEFAULTS");
      updater_step = 5;
      break;
    case 5:
      put_updater_wrapped(5, 300, 400, 30,
                  "BINARY LOADED, RESTARTING CONTROL - IF CONTROL IS NOT AUTO RESTARTED, PLEASE CYLE POWER AFTER 10 "
                  "SECONDS");
      updater_step = 7;
      break;
    case 48: draw_window_text(&requirements_window, mark_x, check_row_y[2], "X", 1); break;
    case 51: put_updater_text(5, 300, 400, "ERROR READING FLASH INFORMATION!"); break;
    case 52:
      goto_text_cell(2, 9);
      put_text("XXXX  NO FLOPPY INSTALLED, MAY NOT USE! XXXX");
      goto_text_cell(2, 10);
      put_text("XXXX            PRESS RESET             XXXX");
      break;
    case 91:
      put_updater_text(5, 120, 400, "-WAITING FOR ESTOP-", FIELD_CENTRE);
      updater_step = 3;
      break;
    case 92:
      draw_window_text(&requirements_window, mark_x, check_row_y[0], "X", 1);
      updater_step = 4;
      break;
    case 100:
      put_updater_text(5, 150, 400, "3) PLEASE CHOOSE SOURCE DEVICE BY ENTERING LETTER:");
      if (major_above(10))
        put_updater_text(29, 165, 400, "F)FLOPPY    H)HARD DRIVE   U)USB   N)NETSHARE");
      else if (file_board_version_major == 10)
        put_updater_text(29, 165, 400, "F)FLOPPY    H)HARD DRIVE   Z)ZIP   N)NETSHARE");
      else
        put_updater_text(29, 165, 400, "U) USB");
      updater_step = 101;
      break;
    case 101:
      put_updater_text(5, 180, 400, "4) ENTER FILE NAME AND PRESS WRITE/ENTER KEY.");
      updater_step = 102;
      break;
    case 103:
      put_updater_text(5, 210, 400, "5) PLEASE PICK DESTINATION");
      // Only the two destinations the question takes are offered.
      put_updater_text(30, 225, 400, "A)FLASH  B)BBU");
      updater_step = 104;
      break;
    case 104:
      put_updater_text(5, 240, 400, "6) PLEASE ENTER STARTING ADDRESS:");
      updater_step = 105;
      break;
    case 106:
      put_updater_text(200, 270, 200, "MUST BE ON SECTOR");
      updater_step = 104;
      break;
    case 108: put_updater_text(5, 300, 400, "NOT ENOUGH BBU FOR THIS SELECTION. RELEASE ESTOP AND PRESS RESET"); break;
    case 109:
      put_updater_text(5, 265, 400, "6) PLEASE ENTER MODEL OF MACHINE");
      updater_step = 107;
      break;
    case 201:
      put_updater_wrapped(5, 150, 400, 30, "3) PLEASE INSERT USB DRIVE WITH UPDATE FILES, AND PRESS A KEY.");
      updater_step = 201;
      break;
    case 202:
      put_updater_text(5, 180, 400, "UPDATING....", FIELD_CENTRE);
      updater_step = 202;
      break;
    case 203:
      put_updater_text(5, 180, 400, "DONE!!", FIELD_CENTRE);
      updater_step = 203;
      break;
    case 514:
      put_updater_text(5, 150, 400, "3) PRESS A KEY TO RESTORE DEFAULTS.");
      updater_step = 514;
      break;
    case 515:
      put_updater_text(5, 165, 400, "UPDATING....", FIELD_CENTRE);
      updater_step = 515;
      break;
    case 516:
      put_updater_text(5, 180, 400, "DONE!!", FIELD_CENTRE);
      updater_step = 516;
      break;
    default: put_updater_text(30, 300, 400, "COULD NOT FIND STATUS MESSAGE"); break;
  }
}

// --- the step ---

void run_updater_step(int16_t key) {
  // 1. Function keys: a key refused by its own test goes on to the next one,
  // so F2 and F3 on boards of version 7 and below act as WRITE.
  switch (key) {
    case KFUN1:
      if (updater_active) {
        updater_state = updater_source;
        clear_input_line();
        break;
      }
      [[fallthrough]];
    case KFUN2:
      if (updater_active && major_above(7)) {
        updater_state = updater_board_update;
        clear_input_line();
        break;
      }
      [[fallthrough]];
    case KFUN3:
      if (updater_active && major_above(7)) {
        updater_state = updater_board_restore;
        clear_input_line();
        break;
      }
      [[fallthrough]];
    case KWRITE:
      if (updater_state > 100) ++updater_state;
      break;
    default: break;
  }
  // 2. The screen.
  if (updater_state == updater_start) draw_updater_status(1);
  if (updater_step < 2) draw_updater_status(2);
  // 3. Without the disk transfers nothing can be loaded.
  if (!(common_switch_2() & CS2_FLOPPY_ENABLE)) {
    draw_updater_status(52);
    return;
  }
  // 4. Releasing the E-stop pauses; its texts come again once it is pressed.
  if (!read_input(INPUT_EMERGENCY_STOP)) {
    if (updater_step < 3) draw_updater_status(91);
    if (updater_step > 4) updater_step = 2;
    return;
  }
  // 5. E-stop pressed.
  if (updater_step < 4) draw_updater_status(92);
  if (updater_step < 5) {
    if (file_board_type == 4) updater_state = updater_source;
    draw_updater_status(3);
  }
  // 6. The running procedure.
  if (updater_state < 3) return;
  if (updater_state <= 199)
    run_binary_load_step();
  else if (updater_state <= 499)
    update_board_from_usb();
  else
    restore_board_defaults();
}

void begin_updater_mode() { updater_active = 1; }
void end_updater_mode() { updater_active = 0; }

void reset_updater_state() {
  updater_step = 0;
  update_load_address = update_flash_base;
  std::strcpy(update_file_name, " ");
  binary_check_result = binary_unchecked;
  update_file_size = 0;
}

// --- the binary load, states 101-112 ---

// 101: the source device, then the AUTOSV save.
static void choose_source() {
  if (updater_step < 101) draw_updater_status(100);
  const int16_t key = wait_source_device_key(-1);
  update_source_key = key;
  if (source_code(key) == 0) return;
  updater_state = updater_file_name;
  clear_input_line();
  const char* base = major_above(9) ? "autosv" : "AUTOSV";
  if (major_above(9) || file_board_type == 4) {
    save_autosave_files(base);
    return;
  }
  put_updater_wrapped(30, 180, 400, 60,
              "WARNING-PROGRAMS WILL NOT BE SAVED, EXIT TO SAVE PROGRAMS, OTHERWISE PLEASE INSERT BLANK FLOPPY FOR "
              "BACKUP OF PARAMETERS, MACROS, OFFSETS, SETTINGS, HISTORY AND PRESS ANY KEY.");
  if (wait_key_timeout() == KRESET) {
    current_key = KRESET;
    return;
  }
  clear_input_line();
  save_autosave_files(base);
  put_updater_wrapped(30, 180, 400, 60, "PLEASE INSERT BINARY FLOPPY AND PRESS ANY KEY.");
}

// 103: the typed name checked once, then the destination.
static void check_and_choose_destination() {
  char name[update_text_size];
  const int16_t typed = take_input_text(name);
  char text[64];
  format_string(text, "FILE NAME IS %s", static_cast<const char*>(name));
  put_updater_text(5, 195, 400, text);
  if (binary_check_result == binary_unchecked) {
    int32_t size = 0;
    // Sound form: a name longer than the buffer is refused, not cut (a cut
    // name can name another file).
    const int16_t result = typed >= update_text_size ? binary_file_error : check_binary_file(name, &size);
    if (typed >= update_text_size) show_message("FILE NAME INVALID", 0);
    // Sound form: an invalid signature or unknown version stops as a file
    // error does, instead of loading a file the control cannot run.
    if (result < 0 || result == binary_invalid) {
      restart_after_error("ERROR WITH FILE, PRESS ANY KEY TO RESTART");
      return;
    }
    binary_check_result = result;
    update_file_size = size;
    std::strcpy(update_file_name, name);
  }
  int16_t destination = 'A';
  if (boot_info_says_resume()) {
    if (updater_step < 104) draw_updater_status(103);
    const int16_t key = wait_key_serviced();
    if (key == KRESET) {
      updater_state = updater_start;
      reset_updater_state();
      return;
    }
    if (key != 'A' && key != 'B') return;  // asked again on the next pass
    put_updater_text(5, 225, 400, key == 'A' ? "FLASH SELECTED" : "BBU SELECTED");
    destination = key;
  }
  if (destination == 'A') {
    update_load_address = boot_info_says_resume() == 1 && binary_check_result != binary_dual ? 0x40000
                                                                                           : update_flash_base;
    updater_state = updater_flash_model;
    return;
  }
  if (get_saved_bbu_end() < uint32_t(update_bbu_needed_end)) {
    draw_updater_status(108);
    updater_step = 103;  // the destination is asked again
    return;
  }
  update_load_address = update_bbu_load_offset;
  updater_state = updater_bbu_model;
}

// 106: the typed address on a sector boundary and below the limit.
static void take_load_address() {
  char text[update_text_size];
  const int16_t typed = take_input_text(text);
  update_load_address = typed >= update_text_size ? -1 : parse_hex_address(text);
  const int64_t above_base = int64_t(update_load_address) - update_flash_base;
  if (update_load_address < 0 || above_base % 0x10000 != 0) {
    updater_state = updater_address;
    draw_updater_status(106);
    return;
  }
  char shown[16];
  format_string(shown, "%X", update_load_address);
  put_updater_text(300, 255, 100, shown);
  if (int64_t(update_load_address) + update_file_size > update_address_limit) {
    put_updater_text(30, 255, 270, "ADDRESS AND FILE IS PAST MAXIMUM MEMORY");
    return;
  }
  updater_state = updater_flash_model;
}

// 108 and 112: the load itself. A load that fails leaves the boot-info record
// as it was and starts the screen again; one that worked is recorded and the
// control restarts.
static void load_binary(bool flash) {
  boot_info_rec* info = get_boot_info();
  char model[update_text_size];
  char recorded[8];
  take_model_text(model, recorded, flash ? info->active_image == 2 : info->active_image == 1);
  char text[64];
  format_string(text, "MODEL: %s", static_cast<const char*>(model));
  put_updater_text(460, 350, 120, text);
  // Sound form: a binary that does not fit its destination from the load
  // address is refused before anything is erased or written.
  if (binary_fits(flash, update_load_address, update_file_size) != 0) {
    put_updater_text(30, 255, 400, "ADDRESS AND FILE IS PAST MAXIMUM MEMORY");
    restart_after_error("ERROR WITH FILE, PRESS ANY KEY TO RESTART");
    return;
  }
  int16_t failures;
  if (flash) {
    const int32_t page_limit = int32_t(get_flash_end());
    if (page_limit == 0) {
      draw_updater_status(51);
      restart_after_error("ERROR WITH FILE, PRESS ANY KEY TO RESTART");
      return;
    }
    flash_page_count = (update_load_address - update_flash_base) / page_limit + 1;
    const int32_t sector_size = int32_t(get_flash_sector_size() ? get_flash_sector_size() : 0x20000);
    const int32_t sector = update_load_address / sector_size;
    put_updater_text(5, 255, 400, "CLEARING MEMORY - UP TO 2 MINUTES");
    // The fonts live in their own area, which the erase does not reach, so
    // the texts of this screen keep their glyphs without a copy.
    erase_flash_from(uint32_t(update_load_address));
    set_flash_bank_base(update_flash_base);
    put_updater_text(5, 255, 120, "LOADING... AT");
    format_string(text, "%X", update_load_address);
    put_updater_text(125, 255, 300, text);
    failures = load_binary_to_flash(sector, page_limit, update_file_name);
  } else {
    put_updater_text(5, 255, 400, "CLEARING MEMORY - PLEASE WAIT");
    clear_bbu_load_area(update_load_address);
    format_string(text, "LOADING... AT %x", update_load_address);
    put_updater_text(5, 255, 400, text);
    failures = load_binary_to_bbu(update_load_address, update_file_name);
  }
  if (failures != 0) {
    // The erase reached into the language area: its built-in blocks are
    // placed again and the languages registered anew, so the control's texts
    // stay whole (languages loaded from a device are gone with the erase).
    if (flash) {
      load_languages();
      choose_language();
    }
    updater_state = updater_start;
    reset_updater_state();
    return;
  }
  draw_updater_status(5);
  const int16_t source = source_code(update_source_key);
  if (flash) {
    info->image1_load_state = info->active_image == 2 ? update_load_initialise : update_load_initialise_reload;
    info->active_image = 1;
    info->image1_source = source;
    std::memcpy(info->image1_model, recorded, sizeof recorded);
  } else {
    info->image2_load_state = info->active_image == 1 ? update_load_initialise : update_load_initialise_reload;
    info->active_image = 2;
    info->image2_source = source;
    std::memcpy(info->image2_model, recorded, sizeof recorded);
    clear_input_line();
  }
  reboot_control();
}

void run_binary_load_step() {
  switch (updater_state) {
    case updater_source: choose_source(); break;
    case updater_file_name:  // the name is typed; WRITE moves on
      if (updater_step < 102) draw_updater_status(101);
      break;
    case updater_check: check_and_choose_destination(); break;
    case 104: break;  // the next WRITE asks for the address
    case updater_address:  // the address is typed; WRITE moves on
      if (updater_step < 105) draw_updater_status(104);
      break;
    case 106: take_load_address(); break;
    case updater_flash_model:  // the model is asked when the load goes to the image that does not run
      if (get_boot_info()->active_image == 2) {
        if (updater_step < 105) draw_updater_status(109);
        break;
      }
      updater_state = updater_flash_load;
      break;
    case updater_flash_load: load_binary(true); break;
    case updater_bbu_model:
      if (get_boot_info()->active_image == 1) {
        if (updater_step < 105) draw_updater_status(109);
        break;
      }
      updater_state = updater_bbu_load;
      break;
    case updater_bbu_load: load_binary(false); break;
    default: break;
  }
}

// --- the board procedures (F2, F3), each run to its end ---

static void run_board_procedure(int16_t ask, char command, int16_t busy, int16_t done) {
  if (updater_step < ask) draw_updater_status(ask);
  if (wait_key_timeout() == KRESET) {
    current_key = KRESET;
    return;
  }
  disk_command_char = command;
  post_disk_command();
  draw_updater_status(busy);
  wait_ticks_serviced(1500);
  if (major_above(9)) start_system_command("sync;sync;sync;", 1);
  draw_updater_status(done);
  wait_ticks_serviced(500);
  updater_state = updater_idle;
  end_updater_mode();
  reset_updater_state();
  screen_redraw_request = -1;
}

void update_board_from_usb() { run_board_procedure(201, 'g', 202, 203); }
void restore_board_defaults() { run_board_procedure(514, 'r', 515, 516); }

void reset_software_update_words() {
  updater_state = 0;
  updater_active = 0;
  updater_step = 0;
  update_load_address = update_flash_base;
  std::strcpy(update_file_name, " ");
  binary_check_result = binary_unchecked;
  update_file_size = 0;
  update_source_key = 0;
  update_write_errors = 0;
  update_read_errors = 0;
  flash_page_count = 0;
  std::memset(&updater_window, 0, sizeof updater_window);
  std::memset(&requirements_window, 0, sizeof requirements_window);
  std::memset(&status_window, 0, sizeof status_window);
  std::memset(&update_complete_window, 0, sizeof update_complete_window);
}
