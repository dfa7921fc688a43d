// RS-232 and disk transfers as the executive uses them: transfer start and
// end, single characters and disk DNC. Runs on the CNC thread.
#pragma once
#include <cstdint>

#include "transfer/aux_channel.h"     // the auxiliary channel the periodic service polls
#include "transfer/disk_transfer.h"   // disk_dnc_active and start_disk_dnc
#include "transfer/rs232.h"           // port set-up and line input
#include "transfer/transfer_frame.h"  // the frame of every text sent
#include "transfer/transfer_ops.h"    // the operations of SEND and RECV

void clear_file_transfer_word();       // the file server's transfer word := 0
void poll_device_status();             // the last step of the periodic service
