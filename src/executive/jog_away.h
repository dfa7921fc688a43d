// Machine-function mode: while a program is held the operator may jog X, Y
// and Z away (to clear chips, look at the tool) and let the control bring
// them back, X and Y first, Z last, at a reduced rapid, before the program
// goes on. The mode keeps the axes' positions and controller states from its
// entry and restores them at the end. Runs on the CNC thread; owns no
// battery-backed data.
#pragma once
#include <cstdint>

// Status texts of the mode's status-bar glyph.
inline constexpr int16_t ST_JOG_AWAY = 62, ST_JOG_RETURN = 63, ST_JOG_HOLD = 64;
inline constexpr int16_t JOG_AWAY_KEYPAD_SIGNAL = 30;  // keypad signal on entering a visible blink half
inline constexpr int16_t JOG_RETURN_COMMAND = 206;     // controller_device_command while X and Y return

// --- state ---
extern int32_t jog_away_state;  // 0 off; 1 jogging away; 2 returning X, Y; 3 returning Z; 4 back in position
extern int32_t jog_away_phase;  // 2 while a jog of the mode runs, 1 while held, 0 return prepared or started
extern int16_t jog_away_hold;   // 1 after the HOLD key stopped the jog (the motion words are saved)
extern int16_t jog_away_mode;   // operating mode at entry
extern int16_t jog_away_axes_moving;  // 1 when a saved X, Y or Z command word was 2 (moving to a target)
extern int16_t jog_away_saved_rapid;  // rapid override to restore, percent; 0 none saved
extern int32_t jog_away_saved_command[3];   // X, Y, Z commanded positions at entry, counts
extern int32_t jog_away_saved_measured[3];  // X, Y, Z current measured positions at entry, counts
extern int32_t jog_away_saved_target[3];    // X, Y, Z targets at entry, counts
extern int16_t jog_away_saved_word[3];      // X, Y, Z controller command words at entry
extern int16_t jog_away_saved_device;       // controller_device_command at entry
extern int16_t jog_away_saved_mode_byte;    // the controller's mode byte at entry
extern int32_t jog_away_held_words[3][2];   // X, Y, Z motion words taken out by the hold
extern int16_t controller_mode_byte;        // the controller's mode byte (3 while the axes return)

// --- entries ---
// The mode's jog entry: code 9 from the jog keys, 1 from the selectors; -1 for code 9 while jog_lock, else 0.
int16_t start_jog_away(int16_t letter, int16_t code);
void hold_jog_away();                         // the HOLD key: the jog stops where it is
int16_t jog_away_entered_from(int16_t mode);  // -1 when the mode was entered from that operating mode
void begin_jog_return_rapid();                // the MEM and MDI keys prepare the return (rapid 5 %)
void start_jog_return();                      // Cycle Start in state 1: X and Y go back
void cancel_jog_away();                       // Cycle Start in state 4, before the cycle start goes on
void reset_jog_away();                        // RESET: the mode ends, a saved rapid override comes back
void follow_jog_selectors();                  // supervision: the mode follows the handle's selectors
void step_jog_return();                       // periodic service: the return in states 2 and 3
// Kind 1: the mode's status glyph (0 in the dark blink half); kind 2: the blinking rapid glyph; -1 none.
int16_t blink_status_glyph(int16_t kind);

// Puts this area's RAM words back to their values at program start.
void reset_jog_away_words();
