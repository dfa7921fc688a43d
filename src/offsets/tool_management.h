// Advanced tool management: tools grouped under an id (a T word 1000..2999)
// that a program calls instead of a tool number; the control picks the
// group's member to use from the tools' consumption against the group's
// limits. Holds the battery-backed group and per-tool tables and their check
// word, the life left of the members, the choice of a tool, the group
// bookkeeping, the hole counting, the macro-variable view #8500-#8515 and the
// ADVANCED TOOL MANAGEMENT page (page 51) with its summary pane. Runs on the
// CNC thread, except count_tool_hole, which the block executor calls.
#pragma once
#include <atomic>
#include <cstdint>

#include "executive/bbu_layout.h"

struct screen_window_rec;

inline constexpr int16_t tool_group_limit = 120;  // groups 1..120
inline constexpr int16_t group_member_count = 6;  // members 1..6 of a group
inline constexpr int16_t group_tool_limit = 200;  // tools 1..200 of the per-tool tables
inline constexpr int16_t group_description_size = 20;  // 19 characters and a 0
inline constexpr int16_t first_group_id = 1000, last_group_id = 2999;

// --- battery-backed tables; group index g at g-1, tool t at t-1 ---
inline int16_t* const tool_group_ids = bbu_array<int16_t>(bbu::tool_group_ids);          // 1000..2999, 0 free
inline int16_t* const tool_group_rules = bbu_array<int16_t>(bbu::tool_group_rules);      // 0 in order, 1 newest, 2 oldest
inline uint16_t* const group_allowed_usage = bbu_array<uint16_t>(bbu::group_allowed_usage);          // uses, 0 none
inline uint16_t* const group_allowed_feed_time = bbu_array<uint16_t>(bbu::group_allowed_feed_time);  // minutes, 0 none
inline uint16_t* const group_allowed_total_time = bbu_array<uint16_t>(bbu::group_allowed_total_time);  // minutes
inline uint16_t* const group_allowed_holes = bbu_array<uint16_t>(bbu::group_allowed_holes);          // holes, 0 none
inline uint16_t* const group_allowed_tool_wear = bbu_array<uint16_t>(bbu::group_allowed_tool_wear);  // kept only
inline uint16_t* const group_allowed_load = bbu_array<uint16_t>(bbu::group_allowed_load);   // percent, 0 none
inline int16_t* const group_load_action = bbu_array<int16_t>(bbu::group_load_action);      // 0 ALARM .. 3 AUTOFEED
inline int16_t* const group_vib_action = bbu_array<int16_t>(bbu::group_vib_action);        // the same codes
inline uint16_t* const group_allowed_vibration = bbu_array<uint16_t>(bbu::group_allowed_vibration);  // 0 none
inline char (*const group_descriptions)[group_description_size] =
    reinterpret_cast<char (*)[group_description_size]>(bbu_array<char>(bbu::group_descriptions));
inline int16_t (*const tool_group_members)[group_member_count] =
    reinterpret_cast<int16_t (*)[group_member_count]>(bbu_array<int16_t>(bbu::tool_group_members));  // tools, 0 empty
inline uint16_t* const group_tool_h_codes = bbu_array<uint16_t>(bbu::group_tool_h_codes);  // H code through a group
inline uint16_t* const group_tool_d_codes = bbu_array<uint16_t>(bbu::group_tool_d_codes);  // D code through a group
inline uint16_t* const tool_group_map = bbu_array<uint16_t>(bbu::tool_group_map);  // group index last entered, 0 none
inline int16_t* const group_tool_life = bbu_array<int16_t>(bbu::group_tool_life);  // kept only
inline int16_t* const group_tool_use_counts = bbu_array<int16_t>(bbu::group_tool_use_counts);  // holes drilled
inline int16_t* const tool_expired_flags = bbu_array<int16_t>(bbu::tool_expired_flags);  // 1 marked expired
inline int16_t& tool_group_count = bbu_ref<int16_t>(bbu::tool_group_count);  // groups 1..count are defined

// --- RAM words ---
extern int16_t tool_group_life_left[tool_group_limit][group_member_count];  // percent 0..100, recomputed before use
extern int16_t active_tool_group_code;  // group id (1000..2999) of the group called last, 0 none
extern int16_t active_tool_group;       // its group index 1..120, 0 none
// Holes recorded by the block executor and not yet added by the CNC thread, tool t at t-1.
extern std::atomic<int16_t> pending_tool_holes[group_tool_limit];
// 1 once the executor recorded a hole since the CNC thread last looked (set after the count, release).
extern std::atomic<int16_t> tool_holes_recorded;
extern int16_t tool_management_page_redraw;  // -1: page 51 redraws in full on its next pass

// --- the tables ---
// CRC-16 chained over the nineteen checksummed areas; its complement is the stored check word.
uint16_t tool_management_checksum();
void renew_tool_management_check_word();
// Member (1..6) of group (1..120): op 0 reads, op 1 stores value, other ops
// store value into that member and every later one; a bad place raises 472.
int16_t access_group_member(int16_t group, int16_t member, int16_t value, int16_t op);
// The group index 1..count holding id, or -1.
int16_t find_tool_group(int16_t id);
// The tool to use for the group now, or -1.
int16_t select_group_tool(int16_t group);
// A T word's tool: itself below 1000, its group's choice for 1000..2999, -1 otherwise.
int16_t resolve_tool_word(int32_t t_value);
void update_group_life(int16_t group);
void update_all_group_life();
int16_t get_group_life_left(int16_t group_index, int16_t member_index);  // both from 0
void delete_tool_group(int16_t group);
void blank_group_description(int16_t group);
void clear_tool_management_data();
void raise_tool_management_fault();  // alarm block 472
// -1 when group_id is a group call 1000..2999 that is in use and the tool's map entry is above 0, else 0.
int16_t tool_in_called_group(int16_t tool);
// The called group's vibration action 0..3 when the spindle tool's highest vibration reached its limit, else -1.
int16_t check_group_tool_vibration();
// -1 no load limit or no group call, -2 load below the limit, else the group's load action 0..3 (-1 outside).
int16_t check_group_tool_load();

// --- hole counting ---
void queue_tool_usage_block();  // one per hole of a drilling cycle
void count_tool_hole();         // block executor: records a hole of the spindle tool
void apply_pending_tool_holes();  // CNC thread: adds the recorded holes and renews the check word

// --- macro variables #8500-#8515 and #8001-#8200 ---
int16_t load_group_macro_data(int16_t group_id);  // a write of #8500; 0
void compute_group_macro_data(int16_t group, int16_t tool);
// 0 with *value for #8500-#8505, #8510-#8515 and #8001-#8200, else -1 (unknown variable).
int16_t read_tool_management_variable(int32_t n, float* value);
// 0 after a write of #8500 or #8001-#8200 (the latter renews the check word), else -1.
int16_t write_tool_management_variable(int32_t n, float value);

// --- the ADVANCED TOOL MANAGEMENT page (page 51) and the summary pane ---
void draw_tool_management_page(screen_window_rec* rec);
int16_t filter_tool_management_key(int16_t key);
void reset_tool_management_page();
void select_first_tool_group_view();
int16_t select_typed_tool_group();
int16_t get_selected_tool_group();
int16_t get_selected_description_offset();
void set_tool_management_default_colour();
void show_joined_hint_texts(int16_t first, int16_t count);
void draw_group_summary_pane(screen_window_rec* rec);
void copy_group_expired_flags();

void clear_tool_management_run_words();

// --- tool groups as the M codes of a program ask for them ---
// A plain tool number 1..tool count as it is; a group code 1000..2999 the group's usable tool; below 1 none.
int16_t find_group_tool(int16_t tool_or_code);

// Puts this area's RAM words back to their values at program start.
void reset_tool_management_words();
void reset_tool_management_page_words();  // the page's and the summary pane's records
