// The OD THREAD REPAIR and ID THREAD REPAIR screens of the THREADING strip:
// the operator jogs the threading tool into a groove of an existing thread
// and takes it as the reference with X DIA MESUR (machine X and Z and the
// spindle angle); the screen writes one G76 cycle in machine coordinates
// (work offset P99 set to zero, no tool offset) that starts at the recorded
// spindle angle, so the new passes fall into the old groove. The pitch is
// picked from a fixed list that also proposes the thread height. Twin
// screens over the cycle-screen frame and the thread screens' pictures; each
// keeps its own values. LATHE; CNC thread, inside the display task's pass of
// page 32.
#pragma once
#include <cstdint>

#include "conversational/field_slots.h"
#include "lathe/conversational/cycle_screens.h"

// --- the pitch lists (the same for both screens) ---
inline constexpr int16_t thread_repair_inch_pitches = 22, thread_repair_metric_pitches = 16;
// Threads per inch: the labels as 2 characters and a zero byte each, the
// values, the thread heights in 0.0001 in.
extern const char thread_repair_tpi_labels[thread_repair_inch_pitches][3];
extern const int16_t thread_repair_tpi_values[thread_repair_inch_pitches];
extern const int16_t thread_repair_inch_heights[thread_repair_inch_pitches];
// Metric pitches: the labels as 4 characters each, packed (a label of 3
// characters ends with a zero byte); the pitches in mm; the thread heights
// in 0.001 mm.
extern const char thread_repair_metric_labels[thread_repair_metric_pitches * 4 + 1];
extern const float thread_repair_metric_values[thread_repair_metric_pitches];
extern const int16_t thread_repair_metric_heights[thread_repair_metric_pitches];

// --- each screen's values ---
// The groove taken with X DIA MESUR: machine positions in 0.0001 in or
// 0.001 mm (X on the diameter when X is diameter-programmed) and the
// spindle angle in 0.001 degree.
struct thread_repair_reference_rec {
  int32_t ref_x, ref_z;
  int32_t ref_angle;
  int16_t set;  // the REFERENCE field: 0 NOT SET, 1 SET (the choice widget's 16-bit index)
};
struct thread_repair_values_rec {
  int16_t pitch;          // index into the pitch list of the unit system
  int32_t height;         // THRD HEIGHT, length (radial)
  int32_t clearance;      // TL CLEARANCE, length
  int32_t threads;        // NO OF THREADS from the tool to the end of the part
  int32_t length;         // THREAD LENGTH
  int32_t clear_threads;  // THRDS TO CLR: threads of run-in beyond the end of the part
  int32_t depth;          // DEPTH OF CUT of the first pass, length
  int32_t rpm;            // SPINDLE RPM
  int32_t taper;          // change of diameter per foot (or per 304.8 mm), length
  int32_t x_offset;       // added to the final X, length
  int32_t z_offset;       // added to every Z, length
  // The choices, in the width of the choice widget's index.
  int16_t direction;  // 0 RIGHT, 1 LEFT
  int16_t chamfer;    // 0 ON, 1 OFF
  int16_t coolant;    // 0 ON, 1 OFF
};
inline constexpr int16_t thread_repair_slot_count = 15, thread_repair_error_count = 16;
inline constexpr int16_t THREAD_REPAIR_SLOT_REFERENCE = 0, THREAD_REPAIR_SLOT_PITCH = 1,
                         THREAD_REPAIR_SLOT_HEIGHT = 2, THREAD_REPAIR_SLOT_TAPER = 9,
                         THREAD_REPAIR_SLOT_DIRECTION = 12, THREAD_REPAIR_SLOT_CHAMFER = 13,
                         THREAD_REPAIR_SLOT_COOLANT = 14;

extern thread_repair_values_rec od_thread_repair_values, id_thread_repair_values;
extern thread_repair_reference_rec od_thread_repair_reference, id_thread_repair_reference;
extern conv_field_slot_rec od_thread_repair_fields[thread_repair_slot_count],
    id_thread_repair_fields[thread_repair_slot_count];
extern conv_field_slot_rec *od_thread_repair_current_slot, *id_thread_repair_current_slot;
extern int16_t od_thread_repair_errors[thread_repair_error_count], id_thread_repair_errors[thread_repair_error_count];
extern int16_t od_thread_repair_check_failed, id_thread_repair_check_failed;
extern int16_t od_thread_repair_pitch_count, id_thread_repair_pitch_count;
extern int16_t od_thread_repair_sent_flag, id_thread_repair_sent_flag;
extern int32_t od_thread_repair_sent_tick, id_thread_repair_sent_tick;
extern int16_t od_thread_repair_defaults_set, id_thread_repair_defaults_set;
extern int16_t od_thread_repair_units_seen, id_thread_repair_units_seen;

// The roles of the two screens (handle_ and draw_..._picture: conversational_tabs.h).
void highlight_od_thread_repair_field();
void setup_od_thread_repair_fields();
void generate_od_thread_repair_code();
int16_t check_od_thread_repair_fields(int16_t recompute);
int16_t get_od_thread_repair_error_text();  // the failing field's index; thread_repair_error_count: none
void convert_od_thread_repair_units();
void highlight_id_thread_repair_field();
void setup_id_thread_repair_fields();
void generate_id_thread_repair_code();
int16_t check_id_thread_repair_fields(int16_t recompute);
int16_t get_id_thread_repair_error_text();
void convert_id_thread_repair_units();

// The entry of the pitch list a screen uses: its index bounded to the list
// of the unit system DIMENSIONING names now.
int16_t od_thread_repair_pitch_entry();
int16_t id_thread_repair_pitch_entry();

// The generated lines, each in a buffer that holds the longest text its format can give.
struct thread_repair_lines_rec {
  char head[cycle_line_room(";(OD THREAD REPAIR); T%ld; G10 L20 P99 X0. Z0.; G154 P99;")];
  char approach[cycle_line_room("G00 X%2.4f; G00 Z%2.4f;")];
  char spindle[cycle_line_room("G97 S%ld M0%d; G04 P1.5; M%d; M%d;")];
  char cycle[cycle_line_room("G76 X%2.4f Z%2.4f K%2.4f Q%ld I%2.4f D%2.4f F%2.4f;")];
  char retract[cycle_line_room("G00 X%2.4f Z%2.4f; G04 P1.; M09;")];
};
// Steps 1-9 of the generation and the five lines.
void format_od_thread_repair_lines(thread_repair_lines_rec* out);
void format_id_thread_repair_lines(thread_repair_lines_rec* out);

// Put this area's RAM words back to their values at program start.
void reset_cycle_thread_repair_words();
