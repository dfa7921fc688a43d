// Changes made on the SETTINGS page: LEFT/RIGHT choose a word-list entry,
// WRITE stores the typed number or the chosen entry after the refusals that
// apply, F1 stores a rotary user name. Every stored change renews the
// settings check word. CNC thread; owns the rotary user names' placement
// (bbu::rotary_user_names).
#pragma once
#include <cstdint>

#include "executive/bbu_layout.h"

// The place of one settings group's cursor.
struct settings_cursor_rec {
  int16_t index;       // setting number - 1 of the current setting
  int32_t edit_value;  // the shown value; differs from the stored one while a choice is pending
  int16_t slot;        // 0..21 on the current page
  int16_t page;        // the group's current page
};

inline char (*const rotary_user_names)[10] = reinterpret_cast<char (*)[10]>(bbu_array<char>(bbu::rotary_user_names));
extern int16_t input_error_flag;  // -1 after "INVALID NUMBER"; the next key on the page clears it

void show_invalid_number();  // "INVALID NUMBER" and input_error_flag := -1
// LEFT (KLEFT) or RIGHT (KRIGHT) on the cursor's setting; returns 0 when the key was dropped.
int16_t change_setting_choice(settings_cursor_rec* cursor, int16_t key);
// WRITE of the input line into the cursor's number setting; -1 when refused, 0 when stored or nothing typed.
int16_t write_setting_number(settings_cursor_rec* cursor);
// WRITE of the cursor's pending choice into its word-list setting; -1 when refused.
int16_t write_setting_choice(settings_cursor_rec* cursor);
// WRITE: the memory lock, then the number or the word-list path (SERIAL NUMBER is never changed here).
int16_t write_setting(settings_cursor_rec* cursor);
// User name 1 or 2 of the rotary list: leading blanks dropped, longer than 8 characters ignored.
void set_rotary_user_name(int16_t which, char* text);
// F1: the input line becomes the user name of choice 22 or 23 of settings 30 and 78.
void store_rotary_user_name(settings_cursor_rec* cursor);

// After setting number was stored from outside the page (the key script's
// `setting`), over previous: the same values renewed as the page's WRITE
// renews for it (DIMENSIONING converts and rebuilds the axis unit scale),
// then the settings check word.
void renew_after_setting_store(int16_t number, int32_t previous);

// After the A (3) or B (4) axis took a rotary-table row: derived values, parameter check word, zeroed flag cleared.
void apply_rotary_axis_change(int16_t axis);
// Settings 34 and 79: the new diameter goes into every context that still holds the old one.
void sync_rotary_diameter(int16_t index, int32_t value);

void reset_settings_change_words();
