// RS-232 and disk transfers and the software updater as the executive uses
// them: transfer start and end, single characters, disk DNC and the update
// procedure reached from the ALARMS page. Runs on the CNC thread.
#pragma once
#include <cstdint>

extern int16_t disk_dnc_flag;  // non-zero while DNC reads a disk file
extern int16_t updater_step;   // step of the software update procedure

// Opens (start) or closes (end) a transfer to disk (0) or RS-232 (1); non-zero on failure.
int16_t send_transfer_start(int16_t destination);
int16_t send_transfer_end(int16_t destination);
int16_t send_char_rs232(int16_t ch);  // 0 when sent
void start_disk_dnc();                // the file named on the input line becomes the DNC source
void close_all_file_slots();          // closes the file request slots 1..11
void request_software_update();       // prepares the SOFTWARE UPDATE procedure
void run_updater_step(int16_t key);   // one step of the update screen with the page's key
void clear_file_transfer_word();       // the file server's transfer word := 0
int16_t updater_running();             // non-zero while the software updater runs
void end_updater_mode();
void reset_updater_state();
int16_t serial_receive_queue(int16_t operation);
void poll_serial_status_line(int16_t mode);  // the auxiliary serial status line, 2 harder
void poll_device_status();             // the last step of the periodic service
int16_t serial_bytes_waiting();        // bytes waiting on the serial port
// The port test: sends 'A'..'Y' and waits for each echo; "SERIAL PASSED" or "SERIAL FAILED".
void test_serial_loopback();
void set_transfer_limits(int16_t text_lines, int16_t block_limit);  // start-up: 500 and 250
void reset_device_manager_state();     // device manager and remote-program state
void set_request_layer_state(int16_t state);
void init_file_request_slots();
void clear_network_settings_text();
void store_dos_time_in_mailbox();      // the clock's time and date as DOS words in the file-device mailbox
void detect_file_board_at_power_up();  // file-board detection and the resume after an update

// Puts this area's RAM words back to their values at program start.
void reset_serial_transfer_words();
