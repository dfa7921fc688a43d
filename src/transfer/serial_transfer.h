// RS-232 and disk transfers and the software updater as the executive uses
// them: transfer start and end, single characters, disk DNC and the update
// procedure reached from the ALARMS page. Runs on the CNC thread.
#pragma once
#include <cstdint>

#include "transfer/aux_channel.h"     // the auxiliary channel the periodic service polls
#include "transfer/disk_transfer.h"   // disk_dnc_active and start_disk_dnc
#include "transfer/rs232.h"           // port set-up and line input
#include "transfer/transfer_frame.h"  // the frame of every text sent
#include "transfer/transfer_ops.h"    // the operations of SEND and RECV

extern int16_t updater_step;   // step of the software update procedure

void request_software_update();       // prepares the SOFTWARE UPDATE procedure
void run_updater_step(int16_t key);   // one step of the update screen with the page's key
void clear_file_transfer_word();       // the file server's transfer word := 0
int16_t updater_running();             // non-zero while the software updater runs
void end_updater_mode();
void reset_updater_state();
void poll_device_status();             // the last step of the periodic service

// Puts this area's RAM words back to their values at program start.
void reset_serial_transfer_words();
