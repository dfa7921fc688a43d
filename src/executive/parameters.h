// Machine parameters and operator settings, kept in battery-backed memory at
// their fixed places (bbu_layout.h) and read and written there in place.
// Setting s lies at index s-1. Parameters are addressed by slot: per-axis
// kind k of axis a at slot k * axes + a (ten axes in MILL, twelve in LATHE),
// the common parameters after them. Operators and the transfer texts number
// them differently; parameter_numbers maps a slot to that number. Runs on the
// CNC thread.
#pragma once
#include <array>
#include <cstdint>

#include "config.h"
#include "executive/bbu_layout.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"

// Table sizes and the access by index: settings_access.h.

// --- state ---
extern int16_t highest_parameter_number;  // highest operator number in use; set by the start-up

// Named per-axis kinds, common parameters and switch words: machine_parameters.h.

// --- the operator's numbering ---
// Operator number of every slot, as the PARAMETERS page and the transfer
// texts show it.
constexpr std::array<int16_t, parameter_slot_count> make_parameter_numbers() {
  std::array<int16_t, parameter_slot_count> n{};
  // MILL numbers of axes X Y Z A B C U V W T by kind.
  auto mill = [](int k, int a) -> int {
    constexpr int base36[10] = {588, 589, 590, 591, 592, 597, 594, 595, 596, 598};
    constexpr int offset36[10] = {0, 32, 44, 56, 68, 80, 92, 174, 186, 198};
    constexpr int first14[9] = {101, 105, 109, 113, 121, 125, 134, 138, 145};  // kinds 14..22, X..A
    constexpr int first26[10] = {229, 260, 266, 272, 279, 285, 327, 333, 339, 345};  // kinds 26..35, X..C
    constexpr int kind23[4] = {201, 132, 133, 205};
    constexpr int kind24[4] = {202, 203, 204, 69};
    constexpr int kind25[6] = {210, 211, 64, 212, 213, 214};
    constexpr int uvwt[4] = {354, 390, 426, 462};
    if (k >= 36) return base36[a] + offset36[k - 36];
    if (a >= 6) return uvwt[a - 6] + k;  // U V W T, kinds 0..35
    if (a <= 3) {
      if (k <= 13) return 1 + 14 * a + k;
      if (k <= 22) return first14[k - 14] + a;
      if (k == 23) return kind23[a];
      if (k == 24) return kind24[a];
      if (k == 25) return kind25[a];
      return first26[k - 26] + a;
    }
    // B and C
    if (k <= 24) return (a == 4 ? 151 : 176) + k;
    if (k == 25) return kind25[a];
    return first26[k - 26] + a;
  };
  for (int k = 0; k < parameter_kind_count; ++k) {
    for (int a = 0; a < parameter_axis_count; ++a) {
      int number = 0;
      if constexpr (is_mill) {
        number = mill(k, a);
      } else {
        constexpr int axis5_high[10] = {593, 630, 637, 649, 661, 673, 685, 767, 779, 791};
        constexpr int axis11_high[10] = {599, 631, 643, 655, 667, 679, 691, 773, 785, 797};
        constexpr int as_mill[12] = {0, 1, 2, 3, 4, -1, 6, 7, 8, 5, 9, -1};  // LATHE axis -> MILL axis
        if (a == 5) number = k <= 35 ? 498 + k : axis5_high[k - 36];
        else if (a == 11) number = k <= 35 ? 534 + k : axis11_high[k - 36];
        else if (k == 37 && a == 9) number = 625;
        else if (k == 37 && a == 10) number = 629;
        else number = mill(k, as_mill[a]);
      }
      n[size_t(k * parameter_axis_count + a)] = int16_t(number);
    }
  }
  // Common parameters, in slot order.
  constexpr int runs[][2] = {{57, 63},   {65, 68},   {70, 100},  {117, 120}, {129, 131}, {142, 144},
                             {149, 150}, {206, 209}, {215, 228}, {235, 247}, {278, 278}, {248, 259},
                             {291, 326}, {351, 353}, {570, 587}, {600, 619}, {692, 761}, {798, 829}};
  int slot = first_common_parameter_slot;
  for (const auto& r : runs)
    for (int v = r[0]; v <= r[1]; ++v) n[size_t(slot++)] = int16_t(v);
  return n;
}
inline constexpr std::array<int16_t, parameter_slot_count> parameter_numbers = make_parameter_numbers();

// Slot of operator parameter number, -1 when no slot has it.
constexpr int16_t parameter_slot(int16_t number) {
  for (int16_t s = 0; s < parameter_slot_count; ++s)
    if (parameter_numbers[size_t(s)] == number) return s;
  return -1;
}
inline int32_t get_parameter_by_number(int16_t number) { return get_parameter(parameter_slot(number)); }

// Puts this area's RAM words back to their values at program start.
void reset_parameter_words();
