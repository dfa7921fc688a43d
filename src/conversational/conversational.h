// The conversational page (page 32 of the page table): its draw function and
// key filter, the key word through which every conversational screen gets
// its key, the hint, message and run-prompt windows these screens share with
// the settings and help pages, the tab tree of the page, and the rebuild of
// the program display after the conversational screens insert lines. Runs on
// the CNC thread.
#pragma once
#include <cstddef>
#include <cstdint>

#include "config.h"
#include "screen/tab_lists.h"
#include "screen/window_widget.h"

struct screen_window_rec;

// --- the page and its key word ---
extern int16_t conversational_key;      // the key last offered to the page; screens clear it when they act
extern uint8_t shape_creator_running;   // 255 while the shape creator ran during the last screen pass
extern int16_t shape_selector_open;     // -1 while the shape selector is open

void draw_conversational_page(screen_window_rec* rec);  // page 32's draw function
int16_t filter_conversational_key(int16_t key);         // page 32's key function: 0 when taken
void clear_conversational_pass_flag();  // clears shape_creator_running; the global keys call it every pass

// Appends a dual text to dst (size bytes) when all of it fits with the
// ending; false (dst unchanged) otherwise.
bool append_text_if_fits(char* dst, size_t size, const char* piece);

// --- the hint window (page coordinates (320, 400) to (620, 470)) ---
extern window_rec conv_hint_window;
inline constexpr int hint_text_size = 1280;  // bytes of the hint text buffer
void show_hint_window();  // redraws the hint window in full: frame drawn and inside cleared
// Draws text wrapped in the hint window's text area (clears nothing itself);
// with legend -1 then the exit legend. Returns legend.
int16_t show_hint_text(const char* text, int16_t legend);
void draw_exit_legend();        // "Press CANCEL to exit current mode" on the hint window's last row
void show_activate_tabs_hint(); // while page 32 is shown but not current
void show_cursor_keys_hint();   // how to move between tabs and enter one, with the exit legend
void show_tab_navigation_hint();  // the cursor-keys hint with the exit legend, over a tab's content

// --- the message window (made on first use at page (0, 400), 305 x 70) ---
extern window_rec conv_message_window;
extern int16_t conv_message_window_created;  // -1 until the first show_conv_message, then 0
inline constexpr int conv_message_text_size = 255;  // characters kept for the same-text rule
extern char conv_message_kept_text[conv_message_text_size + 1];
extern int16_t conv_message_shown;  // -1 while a text is up, 0 after hide_conv_message
// Shows text (kind other than 1) or the offset-change question (kind 1);
// clears the window only for a new text or after hide_conv_message.
void show_conv_message(const char* text, int16_t kind);
void hide_conv_message();  // erases the message window
// After an offset entry by key on a set-up tab: the question of setting 142
// when the entry asks for it (the key kept for the answer; while a cycle runs
// the answer is no and the input line cleared), else the message window hidden.
// The MILL's work tab keeps the answer word as it stands while a cycle runs
// (keep_answer_in_cycle true).
void ask_offset_change(int16_t key, bool keep_answer_in_cycle = false);
// "Press <CYCLE START> to run in MDI ..." in the top tab list's window while
// page 32 is current and neither the shape creator nor its selector is open.
void show_run_prompt();

// --- the tab tree ---
// MILL: top, SETUP, DRILL, POCKET, ENGRAVING strips; LATHE: top, SETUP,
// TURN & FACE, CHAMFER & RADIUS, DRILL & TAP, THREADING, GROOVING, QDX strips.
inline constexpr int conversational_strip_count = is_mill ? 5 : 8;
extern tab_list_rec* const conversational_tabs[conversational_strip_count];
extern int16_t conv_redraw_after_zero;  // 1 after POWER UP/RESTART until the next full draw of the tree
inline constexpr int16_t quick_code_tab_index = is_mill ? 6 : 10;
inline constexpr int16_t conv_tab_area_top = 21;
// The page's pass: builds the tree on first use, then either redraws it in
// full or routes conversational_key to the recorder and the tab list.
void run_conversational_page(int16_t full);
// The pass both trees share after their build and page colours: with nothing
// that asks for a full draw (full, a requested redraw, a new display, a
// screen restart, every axis zeroed since POWER UP, a new alarm count or
// machine-ready state), conversational_key goes through the CANCEL rules to
// the recorder, else the tab list; otherwise the recorder sees the pass, the
// tree is drawn (redraw_covered after a display change, for the strips a
// screen may have drawn over) and what the draw saw is remembered.
void run_conversational_tree(int16_t full, void (*redraw_covered)());
void invalidate_conversational_tabs();  // the tree is built again at the next draw of page 32
void request_conversational_redraw();   // the whole tree drawn again at the next pass
// The tree is built again; on display 21 the shape windows and the recorder close.
void reset_conversational_page();
void draw_tab_caption(const char* text);  // a preview's caption at (200, 150) of the tab window
void show_not_zeroed_notice();            // the preview while not every axis is zeroed
// A setup or template tab's preview: the message window hidden, the keys' hint,
// then the caption, or the not-zeroed notice. MILL.
void show_caption_preview(const char* caption);
void filter_conversational_cancel();      // the page's CANCEL rules, before the recorder and the tabs
// Mode functions of the screens.
void reengage_handwheel_axes();
void return_to_conversational_jog();
void leave_conversational_for_mdi();
void leave_conversational_for_edit();
void leave_conversational_for_jog();

// --- what the remote jog handle's pages read of the conversational display ---
int16_t conversational_tab();      // the selected top-level tab of the conversational tab list
int16_t conversational_sub_tab();  // the selected nested tab
int16_t conversational_page_number();  // the conversational page shown, 0 its first (MANUAL)
int16_t conv_setup_tool();         // the tool of the conversational tool setup
int16_t conv_setup_work_row();     // the work offset row of the conversational work setup

void reset_quick_code_state();

// --- the program display after lines are inserted ---
// Rewrites the editor's line tables from the display's first block until the
// window is full.
int16_t rebuild_program_display();  // returns the lines shown

// Puts this area's RAM words back to their values at program start.
void reset_conversational_page_words();
void reset_conversational_tabs_words();
