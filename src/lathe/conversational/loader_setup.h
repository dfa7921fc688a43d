// The parts loader's set-up screens on the QDX strip of the conversational
// page (GRID PATTERN, LOAD TO CHUCK, UNLOAD FROM CHUCK, RUN MODE) and the
// frame they share: the content callback's pass (return to conversational
// jog after a hand-off, entry with every field reloaded, focus keys, WRITE
// with the screen's check, the hint line), the message path of the checks,
// the transfer of a field to and from its macro variable (#100-#102,
// #500-#542, plain floats in the battery-backed store, so the set-up
// survives a restart), the picture frame and the F1-F3 key legend. GRID
// PATTERN's own fields, checks and pictures are grid_pattern*.cpp. LATHE;
// CNC thread, inside the display task's pass of page 32.
#pragma once
#include <cstdint>

#include "conversational/field_slots.h"

struct input_field_rec;

// --- how a field's value sits in its macro variable ---
enum loader_value_kind : int16_t {
  LOADER_COUNT,     // counts, program and part numbers, 0/1 choices: stored as they are
  LOADER_LENGTH,    // 0.0001 in or 0.001 mm by DIMENSIONING; stored in inches or millimetres
  LOADER_DWELL,     // whole seconds; stored in milliseconds
};

// --- shared by the screens ---
inline constexpr int tempstr_size = 128;
extern char tempstr[tempstr_size];            // the checks' message text
extern int32_t loader_picture_work_type;     // 0 slug, 1 bar: what the chuck pictures draw (GRID PATTERN sets it)
inline constexpr int16_t loader_picture_x = 393, loader_picture_y = 47;  // origin of the pictures

// One set-up screen as the frame's pass sees it.
struct loader_screen_rec {
  conv_field_slot_rec* slots;
  input_field_rec* widgets;
  int16_t slot_count;
  conv_field_slot_rec** current_slot;
  int16_t* sent_flag;
  int32_t* sent_tick;
  void (*load)();                // every field from its variable
  void (*set_up)();              // slots, widgets, defaults; the focus on slot 0
  int16_t (*check)();            // -1 refused (message shown), 0 accepted
  void (*after_commit)();        // the screen's follow-ups of an accepted WRITE, or nullptr
  void (*store_focused)();       // the focused field into its variable
  void (*draw_picture)();        // the focused field's picture
  // F1-F3 of the screen; nullptr: they are left to the page like any other key.
  void (*function_key)(int16_t key);
};

// --- the frame ---
// The content callback's pass (first -1 on entry and full redraws).
void run_loader_screen(const loader_screen_rec* screen, int16_t first);
// The field value a variable loads as (truncated toward zero; values beyond
// the int32 range saturate, NaN gives 0).
int32_t load_loader_value(float variable, loader_value_kind kind);
// The variable a field value stores as.
float store_loader_value(int32_t value, loader_value_kind kind);
// The cell of common macro variable #100-#199 or #500-#699; nullptr for others.
float* loader_variable(int16_t number);
// A refused check's text in the message box ("%s" into tempstr); returns -1.
int16_t refuse_loader_input(const char* text);
// The picture area: cleared and framed in colour 23, which it leaves set.
void draw_loader_picture_frame();
// F1-F3 legend lines in the top strip's window: applies[i] non-zero shows
// line i's text (texts[i], setup-page number), zero erases the line.
void draw_loader_key_legend(const int16_t* applies, const int16_t* texts);
// The widget of a slot drawn focused or not (forced).
void draw_loader_slot(const conv_field_slot_rec* slot, int16_t focused);

// --- GRID PATTERN (grid_pattern.cpp, grid_pattern_pictures.cpp) ---
inline constexpr int16_t grid_slot_count = 12;
inline constexpr int16_t GRID_NUM_OPS = 0, GRID_U_POSITIONS = 1, GRID_U_DISTANCE = 2, GRID_RAW_GRIPPER = 3,
                         GRID_WORK_TYPE = 4, GRID_V_POSITIONS = 5, GRID_V_DISTANCE = 6, GRID_FINISH_GRIPPER = 7,
                         GRID_STACKED = 8, GRID_PARTS = 9, GRID_RAW_STOCK = 10, GRID_FINISH_STOCK = 11;
extern conv_field_slot_rec grid_pattern_fields[grid_slot_count];
extern conv_field_slot_rec* grid_pattern_slot;  // the focused slot
extern int32_t grid_pattern_values[grid_slot_count];  // the field values, by slot
extern int16_t grid_pattern_sent_flag;          // never set by this screen
extern int32_t grid_pattern_sent_tick;

void setup_grid_pattern_fields();
int16_t check_grid_pattern_input();              // -1 refused (message shown), 0 accepted
void sync_grid_pattern_variables(int16_t store); // 0 loads all twelve, else stores the focused field
void update_grid_part_count();                   // NUM OF PARTS from the counts when a count is focused
void update_grid_dependent_fields();             // the set-up's rules over the values, with greying
void draw_grid_pattern_picture();                // the focused field's picture in the frame

// --- RUN MODE (run_mode.cpp) ---
inline constexpr int16_t run_mode_slot_count = 6;
inline constexpr int16_t RUN_OP1_PROGRAM = 0, RUN_OP2_PROGRAM = 1, RUN_CURRENT_PGM = 2, RUN_CURRENT_PART = 3,
                         RUN_PICK_UP = 4, RUN_PUT_AWAY = 5;
inline constexpr int qdx_code_size = 80;  // the MDI program text
inline constexpr int pgmstr_size = 15;    // one preview line
extern conv_field_slot_rec run_mode_fields[run_mode_slot_count];
extern conv_field_slot_rec* run_mode_slot;        // the focused slot
extern int32_t run_mode_values[run_mode_slot_count];  // the field values by slot (CURRENT PGM is loader_program)
extern int32_t loader_program;                    // CURRENT PGM: 9711-9714 from the set-up, never stored
extern int16_t run_mode_sent_flag;                // 1 after CYCLE START handed a program to MDI
extern int32_t run_mode_sent_tick;
extern char QDX_code[qdx_code_size];              // the program CYCLE START writes into MDI
extern char pgmstr[pgmstr_size];                  // the preview's line
extern int16_t run_mode_door_refusal;             // 1 while "AUTO DOOR is not enabled." stays on the hint line (to the next key)

void setup_run_mode_fields();
int16_t check_run_mode_input();                  // -1 refused (message shown), 0 accepted
void sync_run_mode_variables(int16_t store);     // 0 loads all five (changed counters redrawn), else stores the focused field
void select_loader_program();                    // CURRENT PGM from #500, #542 and #518
void start_loader_cycle();                       // CYCLE START: the MDI hand-off or its refusal; the listing
void draw_run_mode_frame();                      // the listing area cleared and framed
void draw_run_mode_program();                    // the active program's lines in the listing area
// --- LOAD TO CHUCK (load_to_chuck.cpp, load_to_chuck_pictures.cpp) ---
inline constexpr int16_t chuck_load_slot_count = 10;
inline constexpr int16_t LOAD_U_PICKUP = 0, LOAD_W_CLEAR = 1, LOAD_CHUCK_U = 2, LOAD_SPINDLE_RPM = 3,
                         LOAD_V_PICKUP = 4, LOAD_U_ABOVE_DOOR = 5, LOAD_CHUCK_DWELL = 6, LOAD_W_PICKUP = 7,
                         LOAD_W_SPINDLE_CENTRE = 8, LOAD_AIR_DWELL = 9;
extern conv_field_slot_rec load_to_chuck_fields[chuck_load_slot_count];
extern conv_field_slot_rec* load_to_chuck_slot;          // the focused slot
extern int32_t load_to_chuck_values[chuck_load_slot_count];  // the field values, by slot
extern int16_t load_to_chuck_sent_flag;                  // never set by this screen
extern int32_t load_to_chuck_sent_tick;
extern int16_t gripper_1_state;                          // the last state F3 sent to gripper 1 (0/1)

void setup_load_to_chuck_fields();
int16_t check_load_to_chuck_input();               // -1 refused (message shown), 0 accepted
void sync_load_to_chuck_variables(int16_t store);  // 0 loads all ten, else stores the focused field
void run_load_to_chuck_function_key(int16_t key);  // F1 record, F2 rotate, F3 gripper 1
void draw_load_to_chuck_picture();                 // the focused field's picture and the key legend

// --- UNLOAD FROM CHUCK (unload_from_chuck.cpp, unload_from_chuck_pictures.cpp) ---
inline constexpr int16_t chuck_unload_slot_count = 9;
inline constexpr int16_t UNLOAD_U_FLIP = 0, UNLOAD_U_SECOND_SIDE = 1, UNLOAD_U_PICKUP = 2, UNLOAD_U_STORE = 3,
                         UNLOAD_W_FLIP = 4, UNLOAD_W_SECOND_SIDE = 5, UNLOAD_W_PICKUP = 6, UNLOAD_W_STORE = 7,
                         UNLOAD_DWELL = 8;
extern conv_field_slot_rec unload_from_chuck_fields[chuck_unload_slot_count];
extern conv_field_slot_rec* unload_from_chuck_slot;            // the focused slot
extern int32_t unload_from_chuck_values[chuck_unload_slot_count];  // the field values, by slot
extern int16_t unload_from_chuck_sent_flag;                    // never set by this screen
extern int32_t unload_from_chuck_sent_tick;
extern int16_t gripper_2_state;                                // the last state F3 sent to gripper 2 (0/1)

void setup_unload_from_chuck_fields();
int16_t check_unload_from_chuck_input();               // -1 refused (message shown), 0 accepted
void sync_unload_from_chuck_variables(int16_t store);  // 0 loads all nine, else stores the focused field
void run_unload_from_chuck_function_key(int16_t key);  // F1 record, F2 rotate, F3 gripper 2
void draw_unload_from_chuck_picture();                 // the focused field's picture and the key legend
// Shared with LOAD TO CHUCK: F2's start of the gripper rotator jog (the
// caller has checked the field; nothing while a rotation runs).
void start_loader_rotator_jog();
// Shared pictures: the chuck end on with jaws closing and an hourglass.
void draw_loader_jaws_closing();

// Puts this area's RAM words back to their values at program start.
void reset_loader_setup_words();
void reset_grid_pattern_words();
void reset_run_mode_words();
void reset_load_to_chuck_words();
void reset_unload_from_chuck_words();
