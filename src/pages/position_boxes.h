// The three windows that show the axis positions with the position display
// engine: the one-system box (page 40, row 37) that shows one coordinate
// system at a time with load bars and cycles it with POSIT, PAGE UP and PAGE
// DOWN; the jog box (page 41, row 6) that shows the four systems side by side
// while jogging; and the positions pane (page 75, row 38) with the four
// systems in a 2 x 2 grid. Each lets the operator choose the listed axes by
// typing their letters and WRITE; the jog box and the pane take ORIGIN. Keys
// reach a display through its key filter, which notes the key as pending;
// the display's next drawing acts on it. Runs on the CNC thread inside the
// screen pass; owns no battery-backed data.
#pragma once
#include <cstdint>

struct screen_window_rec;

inline constexpr int16_t PAGE_POSITIONS_PANE = 75;
inline constexpr int16_t position_display_count = 3;  // POSITION_BOX, POSITION_JOG_BOX, POSITION_PANE

// Help state of the two boxes.
inline constexpr int16_t HELP_NONE = 0, HELP_ASKED = 1, HELP_OPEN = 2;

// --- state (indexed by POSITION_BOX, POSITION_JOG_BOX, POSITION_PANE) ---
extern int16_t pending_position_key[position_display_count];  // key the next drawing acts on; 0 none
extern int16_t position_help_state[2];                        // the two boxes: HELP_*
extern int16_t position_display_started[position_display_count];  // -1 after the first drawing

// --- draw functions (page-table rows 37, 6 and 38) ---
void draw_positions_box(screen_window_rec* w);
void draw_jog_positions(screen_window_rec* w);
void draw_positions_pane(screen_window_rec* w);

// --- key filters: 0 when the key was taken, else the key ---
int16_t filter_positions_box_key(int16_t key);
int16_t filter_jog_positions_key(int16_t key);
int16_t filter_positions_pane_key(int16_t key);

// --- services ---
void show_machine_positions();  // the one-system box shows MACHINE
// The typed axis letters (X Y Z A B C U V W T) become the listing order of
// every position display; an empty line keeps the order. The line is cleared.
void apply_axis_list(int16_t display);

// Puts this area's RAM words back to their values at program start.
void reset_position_box_words();
