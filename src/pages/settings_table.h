// The operator settings as the SETTING display describes them: per setting
// its kind, its limit, its word list and whether it follows the unit system;
// the seven groups with their pages of 22 slots; which settings the machine
// configuration hides and the name each setting is shown under. Static
// tables, read on the CNC thread; the values themselves are the battery-
// backed `settings` (settings_access.h).
#pragma once
#include <array>
#include <cstdint>

#include "executive/setting_numbers.h"


inline constexpr int16_t settings_group_count = 7;
inline constexpr int16_t settings_slots_per_page = 22;
inline constexpr int16_t settings_group_maintenance = 5;
inline constexpr int16_t settings_group_system = 4;
inline constexpr int16_t settings_group_io = 2;
inline constexpr int16_t word_list_count = 22;
inline constexpr int16_t word_list_languages = 16;  // the registered languages
inline constexpr int16_t word_list_setup_texts = 18;  // entries are setup-page texts
inline constexpr int16_t word_list_rotary = 14;     // entries 22 and 23 carry user names
inline constexpr int16_t word_list_letter = 21;     // LATHE: shown as the letter 'A' + value

struct settings_page_rec {
  int16_t title;    // label text
  int16_t special;  // 1: drawn by the network settings tab, slots are its rows 900..915
  std::array<int16_t, settings_slots_per_page> slots;  // setting numbers in row order, 0 empty
};

struct settings_group_rec {
  int16_t title;                 // label text
  const settings_page_rec* pages;
  int16_t page_count;
};

// --- per setting, indexed by setting number - 1 ---
extern const std::array<int16_t, 200> setting_kinds;    // SETTING_* or the word-list id
extern const std::array<int32_t, 200> setting_limits;   // magnitude below it; word lists: entry count
extern const std::array<uint8_t, 200> setting_unit_flags;  // 1: rescaled when DIMENSIONING changes
// Label text of entry 0 of each word list (list 18: setup-page text; list 16: -1;
// list 21: -2, a letter).
extern const std::array<int16_t, word_list_count> setting_word_lists;
extern const std::array<settings_group_rec, settings_group_count> settings_page_groups;

// The kind of setting index (number - 1); negative kinds are numbers.
int16_t get_setting_type(int16_t index);
// Whether fixed-point setting number is kept in thousandths whatever the unit
// system: the scale factors (71, 188-190, 1000 = 1.0) and the rotation angle
// (72, 0.001 degree). The others follow DIMENSIONING (0.0001 in or 0.001 mm).
bool setting_in_thousandths(int16_t number);
// Whether value passes the limit rule of setting index: magnitude below the limit.
bool setting_within_limit(int16_t index, int32_t value, int32_t limit);
// number - 1 when the configuration shows setting number, else -1 (also for
// the empty slot 0). LATHE: only TOOL CHANGE METHOD (113) is hidden, unless
// the turret type is 2 or 3.
int16_t setting_index_if_shown(int16_t number);
// The name shown for setting index.
const char* get_setting_display_name(int16_t index);
// Pages shown for a group: SPARE SETNGS only in the debug display mode, NETWORK from file board 11 on.
int16_t count_group_pages(int16_t group);
