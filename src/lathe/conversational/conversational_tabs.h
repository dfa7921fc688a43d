// The lathe's conversational tab tree on page 32 and what its tabs show
// while highlighted: a top strip (MANUAL, SETUP, the handwheel CHAMFER,
// TURN & FACE, CHAMFER & RADIUS, DRILL & TAP, THREADING, GROOVING, the parts
// loader's QDX and the quick-code JXD) with nested strips of cycle screens;
// the mode titles, the not-zeroed screen, the cycle descriptions, the loader
// descriptions and the MANUAL help. LATHE; CNC thread, inside the display
// task's pass. The page, its key filter and windows are the common
// conversational page (conversational/conversational.h).
#pragma once
#include <cstdint>

#include "screen/tab_lists.h"

// --- the strips: indexes into conversational_tabs ---
inline constexpr int16_t STRIP_TOP = 0, STRIP_SETUP = 1, STRIP_TURN_FACE = 2, STRIP_CHAMFER_RADIUS = 3,
                         STRIP_DRILL_TAP = 4, STRIP_THREADING = 5, STRIP_GROOVING = 6, STRIP_QDX = 7;
// Top-strip indexes; 2 is the empty tab the strip skips.
inline constexpr int16_t TOP_MANUAL = 0, TOP_SETUP = 1, TOP_CHAMFER = 3, TOP_TURN_FACE = 4,
                         TOP_CHAMFER_RADIUS = 5, TOP_DRILL_TAP = 6, TOP_THREADING = 7, TOP_GROOVING = 8,
                         TOP_QDX = 9;

// Screen texts of the tree's titles.
inline constexpr int16_t SCR_MANUAL = 0, SCR_SETUP = 1, SCR_CHAMFER = 69, SCR_TURN_FACE = 70,
                         SCR_CHAMFER_RADIUS = 71, SCR_DRILL_TAP = 72, SCR_THREADING = 73, SCR_GROOVING = 74,
                         SCR_RAPID = 75, SCR_FEED = 76, SCR_OD_TURN = 77, SCR_ID_TURN = 78, SCR_FACE = 79,
                         SCR_OD_RADIUS = 80, SCR_ID_RADIUS = 81, SCR_OD_CHAMFER = 82, SCR_ID_CHAMFER = 83,
                         SCR_DRILL = 84, SCR_PECK_DRILL = 85, SCR_TAP = 86, SCR_REVERSE_TAP = 87,
                         SCR_OD_THREAD = 88, SCR_ID_THREAD = 89, SCR_OD_GROOVE = 90, SCR_ID_GROOVE = 91,
                         SCR_PART_OFF = 92, SCR_PART_OFF_PECK = 93;
// Setup-page texts of the tree's titles.
inline constexpr int16_t SET_ID_THREAD_REPAIR = 105, SET_WORK = 128, SET_TOOL = 129, SET_QDX = 322,
                         SET_GRID_PATTERN = 323, SET_LOAD_TO_CHUCK = 324, SET_UNLOAD_FROM_CHUCK = 325,
                         SET_RUN_MODE = 326;
// Status text of the OD THREAD REPAIR title.
inline constexpr int16_t ST_OD_THREAD_REPAIR = 524;
inline constexpr char profile_title[] = "PROFILE";   // fixed, whatever the language
inline constexpr char quick_code_title[] = "JXD";    // fixed, whatever the language

// The cycle leaves, in the order of their strips: the row of their
// description in cycle_descriptions.
enum cycle_leaf : int16_t {
  LEAF_RAPID, LEAF_FEED, LEAF_OD_TURN, LEAF_ID_TURN, LEAF_END_FACE,
  LEAF_OD_RADIUS, LEAF_ID_RADIUS, LEAF_OD_CHAMFER, LEAF_ID_CHAMFER,
  LEAF_DRILL, LEAF_PECK_DRILL, LEAF_TAP, LEAF_REVERSE_TAP,
  LEAF_OD_THREAD, LEAF_ID_THREAD, LEAF_OD_THREAD_REPAIR, LEAF_ID_THREAD_REPAIR,
  LEAF_OD_GROOVE, LEAF_ID_GROOVE, LEAF_PART_OFF, LEAF_PART_OFF_PECK,
  cycle_leaf_count
};

// A cycle leaf's description: its picture and up to five status-text lines
// (0 ends the list).
struct cycle_description_rec {
  void (*picture)();
  int16_t lines[5];
};
extern const cycle_description_rec cycle_descriptions[cycle_leaf_count];

// --- the tree ---
// Builds the eight strips in the current language; tabs by parameter 315
// (MANUAL JOG adds " CHAMFER", AUTO PARTS LOADER the QDX strip).
void build_conversational_tabs();
// -1 while a tab of TURN & FACE (PROFILE included) or of the CHAMFER &
// RADIUS, DRILL & TAP, THREADING or GROOVING strip is entered, else 0.
int16_t is_cycle_screen_entered();

// --- titles, descriptions, help ---
void show_mode_title(const char* text);  // large title at (250, 150) of the top strip's window
void show_not_zeroed_screen();           // picture and the way to zero the lathe
// A top tab's title step: the conversational message hidden, the cursor-keys
// hint (or, off the page, the hint to activate the tabs), then the title, or
// the not-zeroed screen before the lathe has been zeroed.
void show_tab_title(const char* title);
// Text in the large (12 x 20) font at (x, y) of a window, 80 pixels wide.
void draw_large_window_text(window_rec* w, int16_t x, int16_t y, const char* text);
// Title callbacks of the top tabs.
void describe_manual_tab();
void describe_setup_tab();
void describe_chamfer_tab();
void describe_turn_face_tab();
void describe_chamfer_radius_tab();
void describe_drill_tap_tab();
void describe_threading_tab();
void describe_grooving_tab();
void describe_qdx_tab();
void describe_quick_code_tab();
// A cycle leaf's description: hints, its picture, its lines at (25, 50..106).
void describe_cycle_tab(int16_t leaf);
// A loader tab's description (0 GRID PATTERN .. 3 RUN MODE): its line in the
// hint window and the loader's picture.
void show_loader_tab_preview(int16_t loader_tab);
void show_manual_help(int16_t first);   // the MANUAL tab's content
// The JXD tab's content is run_quick_code_tab (conversational/templates.h).

// --- the screens' content callbacks ---
// The cycle screens (RAPID and FEED: cycle_screens.h; PROFILE:
// profile_tab.h; the SETUP leaves and the handwheel chamfer window:
// setup_screens.h).
void handle_od_turn_key(int16_t first);
void handle_id_turn_key(int16_t first);
void handle_end_face_key(int16_t first);
void handle_od_radius_key(int16_t first);
void handle_id_radius_key(int16_t first);
void handle_od_chamfer_key(int16_t first);
void handle_id_chamfer_key(int16_t first);
void handle_drill_key(int16_t first);
void handle_peck_drill_key(int16_t first);
void handle_tap_key(int16_t first);
void handle_reverse_tap_key(int16_t first);
void handle_od_thread_key(int16_t first);
void handle_id_thread_key(int16_t first);
void handle_od_thread_repair_key(int16_t first);
void handle_id_thread_repair_key(int16_t first);
void handle_od_groove_key(int16_t first);
void handle_id_groove_key(int16_t first);
void handle_part_off_key(int16_t first);
void handle_part_off_peck_key(int16_t first);
// The cycle pictures, each in (388, 37)-(622, 177).
void draw_od_turn_picture();
void draw_id_turn_picture();
void draw_end_face_picture();
void draw_od_radius_picture();
void draw_id_radius_picture();
void draw_od_chamfer_picture();
void draw_id_chamfer_picture();
void draw_drill_picture();
void draw_peck_drill_picture();
void draw_tap_picture();
void draw_reverse_tap_picture();
void draw_od_thread_picture();
void draw_id_thread_picture();
void draw_od_thread_repair_picture();
void draw_id_thread_repair_picture();
void draw_od_groove_picture();
void draw_id_groove_picture();
void draw_part_off_picture();
void draw_part_off_peck_picture();
// The parts loader's set-up screens and their pictures: GRID PATTERN in
// grid_pattern.cpp, LOAD TO CHUCK in load_to_chuck.cpp, UNLOAD FROM CHUCK in
// unload_from_chuck.cpp and RUN MODE in run_mode.cpp, on the frame of
// loader_setup.h.
void handle_grid_pattern_tab(int16_t first);
void handle_load_to_chuck_tab(int16_t first);
void handle_unload_from_chuck_tab(int16_t first);
void handle_run_mode_tab(int16_t first);
void draw_grid_pattern_preview();
void draw_load_to_chuck_preview();
void draw_unload_from_chuck_preview();
void draw_run_mode_preview();
