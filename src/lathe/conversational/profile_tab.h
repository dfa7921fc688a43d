// The PROFILE tab of the TURN & FACE strip: a cycle screen of 18 fields that
// turns one of the ten stored X/Z profiles into a turning program (a G71,
// G72 or G73 roughing cycle over the profile's contour, or one finishing
// pass along it), with two popups over the form: the profile list (choose,
// create, delete a profile, with a preview) and the profile editor. CUT TYPE
// enables the fields it uses; the others show why they are greyed. The
// form's values live for the run of the program; the profiles live in
// O80000. LATHE; CNC thread, inside the display task's pass of page 32.
#pragma once
#include <cstdint>

#include "conversational/field_slots.h"
#include "screen/window_widget.h"

// --- slots, in the order of the form's table ---
inline constexpr int16_t PROFILE_SLOT_TOOL = 0, PROFILE_SLOT_WORK_OFFSET = 1, PROFILE_SLOT_CUT_TYPE = 2,
                         PROFILE_SLOT_X_STOCK = 3, PROFILE_SLOT_Z_STOCK = 4, PROFILE_SLOT_DEPTH = 5,
                         PROFILE_SLOT_PASSES = 6, PROFILE_SLOT_X_DISTANCE = 7, PROFILE_SLOT_Z_DISTANCE = 8,
                         PROFILE_SLOT_FEED = 9, PROFILE_SLOT_MAX_RPM = 10, PROFILE_SLOT_SFM = 11,
                         PROFILE_SLOT_SPINDLE_DIR = 12, PROFILE_SLOT_CUTTER_COMP = 13, PROFILE_SLOT_COOLANT = 14,
                         PROFILE_SLOT_MIRROR_X = 15, PROFILE_SLOT_GRAPHIC_MODE = 16, PROFILE_SLOT_NUMBER = 17;
inline constexpr int16_t profile_slot_count = 18, profile_error_count = 19;
// Error flags with a message; the others are never set.
inline constexpr int16_t PROFILE_ERR_TOOL = 0, PROFILE_ERR_WORK_OFFSET = 1, PROFILE_ERR_NUMBER = 17,
                         PROFILE_ERR_TOOL_OFFSETS = 18;
// CUT TYPE choices.
inline constexpr int16_t CUT_HORIZONTAL = 0, CUT_VERTICAL = 1, CUT_PROFILE = 2, CUT_FINISH_FWD = 3,
                         CUT_FINISH_REV = 4;
// Fixed, whatever the language.
inline constexpr char invalid_profile_text[] = "INVALID PROFILE PROGRAM";

// The form's values (lengths in 0.0001 in or 0.001 mm; X on the diameter).
// The choices are the choice widget's 16-bit index. PROFILE NUMBR is the
// word the profile editor sets when it saves (irregular_pocket_shape_number).
struct profile_values_rec {
  int32_t tool, work_offset;
  int32_t x_stock, z_stock, depth;  // U, W, D of G71/G72
  int32_t passes;                   // D of G73, a count
  int32_t x_distance, z_distance;   // I, K of G73
  int32_t feed;                     // F, per revolution
  int32_t max_rpm, sfm;             // G50 S, G96 S
  int16_t cut_type;                 // CUT_*
  int16_t spindle_dir;              // 0 FORWARD (M3), 1 REVERSE (M4)
  int16_t cutter_comp;              // 0 OFF, 1 LEFT, 2 RIGHT
  int16_t coolant;                  // 0 ON (M8), 1 OFF (M9)
  int16_t mirror_x;                 // 0 OFF, 1 ON
  int16_t graphic_mode;             // 0 OFF, 1 ON
};

extern profile_values_rec profile_values;
extern conv_field_slot_rec profile_fields[profile_slot_count];
extern conv_field_slot_rec* profile_current_slot;
extern int16_t profile_errors[profile_error_count];  // -1 error, 0 none
extern int16_t profile_sent_flag;
extern int32_t profile_sent_tick;
extern int16_t profile_units_seen;     // DIMENSIONING the six lengths are held in
extern int16_t profile_first_entry;    // -1 until the tab's first set-up
extern int16_t profile_show_error;     // -1: a refused CYCLE START shows its error on the next pass
extern window_rec profile_list_window;

// --- the tab ---
void handle_profile_key(int16_t first);  // content callback (conversational_tabs.h)
void describe_profile_tab();             // description callback
void draw_profile_selector(int16_t first);  // the full redraw; also after a popup closed
void setup_profile_fields();
void close_profile_popups();   // the shown popup hidden and O80000 written
void enable_profile_fields();  // slots 3-8 greyed or not by CUT TYPE, and drawn
// Non-zero when the slot is disabled for the cut type.
int16_t profile_slot_disabled(int16_t slot, int16_t cut_type);
void convert_profile_units();
int16_t check_profile_fields(int16_t recompute);  // -1 when a flag is set
int16_t get_profile_error_text();                 // the slot of the shown error, -1 when none
void generate_profile_code();

// --- the picture (profile_tab_picture.cpp) ---
void draw_profile_picture();
void highlight_profile_field();

// --- the profile list popup (profile_tab_list.cpp) ---
void create_profile_list_window();
void open_profile_list(int16_t with_hint);  // shown, drawn in full, O80000 read back
void handle_shape_list_keys();

// Puts this area's RAM words back to their values at program start.
void reset_profile_tab_words();
// The list's words and PROFILE NUMBR: reset_shape_creator_words (shape_creator.h).
