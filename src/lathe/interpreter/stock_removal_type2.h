// Type II of the G71 and G72 stock-removal cycles: profiles monotonic along
// the cut but not across it (troughs). The profile is read one domain at a
// time (a stretch of the profile with the material above it) into two
// 40-slot stores, the element ring (read order, the Q side) and the follow
// table (the first 40 elements of the domain, the P side); the engine cuts a
// domain level by level and splits it at its shallowest inner peak, keeping
// up to 10 domains on a stack. Units as the rest of the cycle: tenths, X a
// diameter. CNC thread; nothing in battery-backed memory.
#pragma once
#include <cstdint>

#include "lathe/interpreter/profile_capture.h"

inline constexpr int16_t MAX_DOMAIN_NESTING = 10;

// The follow table is the type II element table of the profile reader.
inline profile_element_rec (&follow_table)[type2_table_size] = type2_elements;
extern uint16_t table_index;      // the entry being examined
extern int32_t table_remaining;   // entries still ahead of the index
extern uint16_t table_limit;      // 40
// The ring's store words are ring_head (index), elements_read (count),
// stock_removal.ring_pending (pending) and stock_removal.ring_second_index (limit).

// --- reading ---
extern int32_t reading_start_x, reading_start_z;  // the reader's point when a reading took its first element
extern int32_t first_start_x, first_start_z;      // the start given to the first element of a reading
extern int32_t block_start_x, block_start_z;      // the start of the block last read (before an arc split)
extern int16_t profile_dir_x_so_far, profile_dir_z_so_far;
extern int32_t domain_q_offset;                   // the end of the current domain (profile_q_offset: the whole profile)
extern int32_t domain_p_offset;                   // the start of the current domain
// Trough markers.
extern int32_t peak_x, peak_z;
extern int32_t trough_offset;      // read offset of the element turning back into the material, -1 none
extern int32_t peak_block_offset;  // source offset of the element ending at the peak
extern int32_t peak_start_x, peak_start_z;
extern int16_t has_trough;
// first_turn_index (G71) is the reader's type2_first_x_turn.
extern int16_t first_turn_index_z;  // G72
extern uint16_t table_cursor, ring_cursor;

// --- domains and the engine ---
struct domain_rec {
  int32_t trough_offset;
  int32_t ring_source_offset;
  int32_t peak_x, peak_z;
  int32_t prev_exit_x, prev_exit_z;
  int32_t level;  // level_x (G71), level_z (G72)
  int32_t peak_start_x, peak_start_z;
};
extern domain_rec domain_stack[MAX_DOMAIN_NESTING];
extern uint16_t domain_depth;
extern int32_t domain_start_x, domain_start_z, domain_end_x, domain_end_z;
extern int16_t engine_step;
extern int32_t level_x, level_z, entry_x, entry_z, exit_x, exit_z;
extern int32_t pass_exit_x, pass_exit_z, prev_exit_x, prev_exit_z, follow_x, follow_z;
extern int16_t saved_count, follow_step, corner_mode, recompute_prev_exit;

// Reads one profile block of the current domain (state 3).
void read_type2_profile_g71(const char* buffer);
void read_type2_profile_g72(const char* buffer);
// Once follow_table has 40 entries it takes no more; the rest of the domain goes only into the ring.
void close_follow_table_when_full();
void mark_trough_g71(const profile_element_rec& element, const profile_element_rec& previous, int16_t previous_index);
void mark_trough_g72(const profile_element_rec& element, const profile_element_rec& previous, int16_t previous_index);

// The whole profile becomes the first domain (from the type decision).
void init_type2_g71();
void init_type2_g72();
void set_domain_box(int32_t sx, int32_t sz, int32_t ex, int32_t ez);
void push_domain(int16_t g_code, const char* buffer);
void pop_domain(int16_t g_code, const char* buffer);
void reread_table_from_cursor();
void reread_ring_chunk();
// -1 while the store has entries ahead, else 0 after its re-read was started (state 3).
int16_t check_table_available();
int16_t check_ring_available();
// Step 4 of a type II G71: the approach of a newly set-up domain, then one engine step.
void run_type2_engine_g71(const char* buffer);
void step_type2_engine_g71(const char* buffer);
// Step 8 of a type II G71: the profile pass with the type II allowances.
void start_type2_profile_pass_g71();
// The same for G72 (stock_removal_type2_g72.cpp): levels in Z, cuts along X.
void run_type2_engine_g72(const char* buffer);
void step_type2_engine_g72(const char* buffer);
void start_type2_profile_pass_g72();

// The X a follow_table entry reaches in the cut direction.
int32_t extreme_x_of_entry(uint16_t index);
// The end X of the ring element before slot index.
int32_t ring_entry_start_x(uint16_t index);
int16_t advance_table_index();
void ring_step_back();

void reset_type2_words();
void reset_type2_reading_words();  // stock_removal_type2_read.cpp's
