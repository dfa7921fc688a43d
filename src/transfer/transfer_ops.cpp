// The operation table of SEND and RECV and the step that runs the chosen
// operation. A send blocks the CNC thread until it is done, as the control's
// transfers do; any key ends it.
#include "transfer/transfer_ops.h"

#include "diagnostics/data_collection.h"
#include "diagnostics/debug_windows.h"
#include "diagnostics/online_monitor.h"
#include "executive/alarm_pages.h"
#include "executive/display_keys.h"
#include "transfer/offsets_text.h"
#include "transfer/program_texts.h"
#include "transfer/table_texts.h"
#include "transfer/transfer_frame.h"

namespace {
// The operations that take a destination run with RS-232.
int16_t receive_macro_variables_rs232() { return receive_macro_variables(DEST_RS232); }
int16_t send_settings_rs232() { return send_settings(DEST_RS232); }
int16_t receive_settings_rs232() { return receive_settings(DEST_RS232); }
int16_t receive_offsets_rs232() { return receive_offsets(DEST_RS232); }
int16_t read_parameter_file_rs232() { return read_parameter_file(DEST_RS232); }
int16_t receive_tool_management_rs232() { return receive_tool_management(DEST_RS232); }
int16_t debug_samples_rs232() { return write_debug_samples(DEST_RS232); }
int16_t block_queue_rs232() {
  send_block_queue_rs232();
  return 0;
}
}  // namespace

int16_t (*const serial_transfer_ops[transfer_op_count])() = {
    send_macro_variables_rs232,    // 1
    receive_macro_variables_rs232, // 2
    send_settings_rs232,           // 3
    receive_settings_rs232,        // 4
    send_offsets_rs232,            // 5
    receive_offsets_rs232,         // 6
    send_parameters_rs232,         // 7
    read_parameter_file_rs232,     // 8
    receive_tool_management_rs232, // 9
    send_tool_management_rs232,    // 10
    send_alarm_history_rs232,      // 11
    block_queue_rs232,             // 12
    send_programs_rs232,           // 13
    receive_programs_in_list,      // 14
    send_task_data,                // 15
    debug_samples_rs232,           // 16
};

void run_pending_transfer() {
  const int16_t op = pending_transfer_op;
  if (op < 1 || op > transfer_op_count) return;
  pending_transfer_op = 0;
  serial_transfer_ops[op - 1]();
}

int16_t send_task_data() { return 0; }
