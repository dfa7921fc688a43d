// The ALARM and MESSAGES pages: the ALARMS page with its four views (the
// active alarms, the alarm history, the alarm viewer with any alarm's full
// description, and the software update screen reached by a hidden command),
// the command words of its input line, the MESSAGES page with the operator's
// 640-character note and the last G-code error, and the alarm-history
// transfer text. Runs on the CNC thread; the note lives at the start of the
// battery-backed image.
#pragma once
#include <cstdint>

#include "executive/bbu_layout.h"

struct screen_window_rec;

// Views of the ALARMS page.
inline constexpr int16_t ALARM_VIEW_LIST = 0;
inline constexpr int16_t ALARM_VIEW_HISTORY = 1;
inline constexpr int16_t ALARM_VIEW_VIEWER = 2;
inline constexpr int16_t ALARM_VIEW_UPDATE = 3;
inline constexpr int16_t message_area_size = 640;
inline constexpr int alarm_history_line_size = 96;  // one transfer line and its end of block
inline constexpr int16_t history_row_cells = 77;     // a history row: blank, number, blank, text, date and time

// --- state ---
extern int16_t alarm_page_view;       // ALARM_VIEW_*; 0 after RESET and at start-up
extern int16_t viewer_alarm_number;   // the viewer's alarm, 100 at start, then 101..999
extern int16_t viewer_take_newest;    // -1: the viewer takes the newest history alarm once
extern int16_t message_cursor;        // 0..639 in the note
extern char gcode_error_record[100];  // last G-code error: program, (block), line; written by the interpreter
inline char* const message_area = bbu_array<char>(bbu::message_area);  // the note, 640 characters

// --- the ALARMS page (descriptor 5) ---
void draw_alarms_page(screen_window_rec* rec);
int16_t alarms_page_key(int16_t key);
// The body of the page on the cell rectangle; returns the view.
int16_t alarm_display_key(int16_t key, int16_t left, int16_t top, int16_t right, int16_t bottom);
// The three views; a key of -1 forces a redraw. The list takes pixels, the others text cells.
void draw_alarm_list_view(int16_t key, int16_t left, int16_t top, int16_t right, int16_t bottom);
void draw_alarm_history_view(int16_t key, int16_t left, int16_t top, int16_t right, int16_t bottom);
void draw_alarm_viewer(int16_t key, int16_t left, int16_t top, int16_t right, int16_t bottom);
// The history slot that puts the newest entry on the last of `rows` rows (the
// oldest entry when fewer are stored): where the history view opens.
int16_t last_history_page_start(int16_t rows);
// KWRITE on the ALARMS page: the hidden command words of the input line.
void run_alarm_page_command();
// The debug display mode's words of that command, in each configuration's
// matching: the software update (update_word, as the caller matched it) and a
// model name, whose memory clear is refused while the axes are powered; true
// when the line was one of them.
bool run_update_or_model_word(bool update_word);

// --- the MESSAGES page (descriptor 3) ---
void messages_page_draw(screen_window_rec* rec);
int16_t messages_page_key(int16_t key);
// Applies a key to the note with rows of line characters; -1 when it edited or moved.
int16_t edit_message_area(int16_t key, int16_t line);

// --- the alarm-history transfer text ---
// The line of history slot s without its end of block: " %4d ", the 52-character
// description, then the date and time; 0 for an empty slot.
int16_t format_alarm_history_line(int16_t slot, char* out);
// Writes the transfer text to destination 0 (disk) or 1 (RS-232); -1 when a line failed.
int16_t send_alarm_history(int16_t destination);
// SEND RS232 (transfer operation 11): the framed text on RS-232, then
// "SERIAL SND DONE", or "RS-232 ABORT" when any step failed; 0 or -1.
int16_t send_alarm_history_rs232();

// Puts this area's RAM words back to their values at program start.
void reset_alarm_pages_words();
