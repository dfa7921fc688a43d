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

// --- the operations: table_texts.h (1-5, 7, 9, 10), offsets_text.h (6),
// program_texts.h (13); 11 send_alarm_history_rs232 (executive/alarm_pages.h),
// 12 send_block_queue_rs232 (diagnostics/online_monitor.h), 16
// write_debug_samples (diagnostics/data_collection.h) ---
int16_t send_programs_rs232();          // 13
int16_t receive_programs_in_list();     // 14
int16_t send_task_data();               // 15: nothing to send, 0
