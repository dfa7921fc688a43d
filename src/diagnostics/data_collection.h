// Debug data collection: up to four 32-bit words of the control address map,
// the watch addresses AD1-AD4, sampled at a fixed rate into a buffer of 10000
// samples and dumped as comma-separated lines. The periodic service runs the
// sampler once for every elapsed millisecond (20 calls a tick). Runs on the
// CNC thread; owns nothing in battery-backed memory.
#pragma once
#include <cstdint>

inline constexpr int32_t data_collection_size = 10000;  // samples in the buffer
inline constexpr int32_t data_collection_end = 9996;    // a collection ends when the index reaches it
inline constexpr int16_t data_collection_calls_per_tick = 20;  // sampler calls (ms) per 20 ms tick

// --- state ---
extern int32_t data_collection_buffer[data_collection_size];  // rows of AD1..AD4 samples (unused channels skipped)
extern int32_t data_collection_index;     // next free entry
extern int16_t data_collection_channels;  // 1..4: watch addresses set at the start (none counts as 4)
extern int32_t data_collection_active;    // 1 while collecting
extern int16_t data_collection_rate;      // sampler calls (ms) between two rows; at least 1 once started
extern int16_t data_collection_delay;     // sampler calls since the last row; 1 when idle
extern int16_t data_collection_remaining; // remaining-time figure of the ADDRESSES subpage; 0 when idle
extern int16_t data_collection_running;   // -1 while collecting, else 0
extern uint32_t watch_addresses[4];       // AD1..AD4: map addresses, 0 = unused
extern uint32_t sample_pointers[4];       // copies of the watch addresses the sampler reads

// --- commands ---
// In debug display mode, with no collection active and a watch address set: starts one.
void start_data_collection_if_armed();
void start_data_collection();
// One sampler call (one millisecond).
void sample_data_collection();
// The periodic service's step: sample_data_collection once per elapsed millisecond.
void run_data_collection_ticks(int16_t elapsed_ticks);

// --- the dump ---
// The whole buffer as lines of data_collection_channels values through the
// writer (0 the disk file, 1 RS-232); 0 and message 139 when done, else -1
// at the first line refused. Kind 5 of save_table_to_disk.
int16_t dump_data_collection(int16_t writer);
// The same through any line writer.
int16_t write_data_collection_lines(int16_t (*write_line)(const char* text));
// Operation 16 of SEND: the collected samples through the destination's writer (dump_data_collection).
int16_t write_debug_samples(int16_t destination);
// An empty table writer: writes nothing, reports success.
int16_t write_no_data();

// Puts this area's RAM words back to their values at program start.
void reset_data_collection_words();
