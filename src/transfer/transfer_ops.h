// The RS-232 send and receive operations 1..16 that SEND and RECV choose
// (pending_transfer_op, set by the display keys), and the main-loop step
// that runs the chosen one. Every operation reports its outcome itself on
// the message line and returns 0 or -1. Runs on the CNC thread.
#pragma once
#include <cstdint>

inline constexpr int16_t transfer_op_count = 16;

// Operation n at entry n-1.
extern int16_t (*const serial_transfer_ops[transfer_op_count])();

// The main-loop step: runs operation pending_transfer_op once, on the pass
// after the key chose it, and clears the number.
void run_pending_transfer();

// --- the operations (destination 1 where they take one) ---
int16_t send_macro_variables_rs232();   // 1
int16_t receive_macro_variables();      // 2
int16_t send_settings();                // 3
int16_t receive_settings();             // 4
int16_t send_offsets_rs232();           // 5
int16_t receive_offsets();              // 6
int16_t send_parameters_rs232();        // 7
int16_t read_parameter_file();          // 8
int16_t receive_tool_management();      // 9
int16_t send_tool_management_rs232();   // 10
// 11: send_alarm_history_rs232 (executive/alarm_pages.h)
// 12: send_block_queue_rs232 (diagnostics/online_monitor.h)
int16_t send_programs_rs232();          // 13
int16_t receive_programs_in_list();     // 14
int16_t send_task_data();               // 15: nothing to send, 0
// 16: write_debug_samples (1) (diagnostics/data_collection.h)
