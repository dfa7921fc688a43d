// Drive fault codes to alarm numbers, and the per-board fault logs kept in
// the battery-backed image (bbu::drive_fault_logs). CNC thread.
#include "executive/drive_faults.h"

#include "emulator/tick_count.h"
#include "executive/alarm_numbers.h"
#include "executive/bbu_layout.h"
#include "executive/machine_parameters.h"

int16_t axis_channel_map[16];

// Columns: servo error too large, servo overload, motor overheat, motor Z
// fault, limit switch, Z channel missing, axis drive fault, zero return
// margin too small, cable fault, phasing error, transition fault, board
// fault, over travel range, axis disabled.
const int16_t drive_fault_alarm_table[16][14] = {
    {103, 108, 135, 139, 145, 153, 161, 165, 182, 217, 224, 101, 316, 333},  // X
    {104, 109, 136, 140, 146, 154, 162, 166, 183, 218, 225, 157, 317, 334},  // Y
    {105, 110, 137, 141, 147, 155, 163, 167, 184, 219, 226, 123, 318, 335},  // Z
    {106, 111, 138, 142, 148, 156, 164, 168, 185, 220, 227, 239, 319, 336},  // A
    {673, 674, 675, 676, 671, 677, 678, 679, 680, 681, 682, 239, 670, 683},  // TT or B
    {270, 271, 272, 273, 274, 275, 276, 277, 278, 222, 229, 239, 621, 620},  // C
    {609, 612, 616, 687, 603, 688, 691, 652, 655, 658, 661, 791, 600, 664},  // U
    {610, 614, 617, 685, 604, 689, 692, 653, 656, 659, 662, 792, 601, 665},  // V
    {611, 615, 618, 686, 605, 690, 693, 654, 657, 660, 663, 756, 602, 666},  // W
    {187, 188, 189, 190, 191, 192, 193, 194, 195, 221, 228, 799, 394, 392},  // B (second board)
    {799, 799, 799, 799, 799, 799, 799, 799, 799, 799, 799, 799, 799, 799},  // none
    {799, 799, 799, 799, 799, 799, 799, 799, 799, 799, 799, 799, 799, 799},  // none
    {799, 799, 799, 799, 799, 799, 799, 799, 799, 799, 799, 799, 799, 799},  // none
    {799, 799, 799, 799, 799, 799, 799, 799, 799, 799, 799, 799, 799, 799},  // none
    {239, 239, 239, 239, 239, 239, 239, 239, 233, 239, 231, 239, 239, 239},  // jog handle
    {237, 236, 239, 235, 239, 173, 239, 239, 234, 239, 232, 239, 239, 239},  // spindle
};

void build_axis_channel_map() {
  for (int16_t axis = 0; axis < 12; ++axis) {
    int16_t channel = int16_t(get_axis_parameter(KIND_AXIS_CHANNEL, axis));  // the low 16 bits
    if (channel >= 0 && channel < 16) axis_channel_map[channel] = axis;
  }
  for (int16_t channel = 12; channel < 16; ++channel) axis_channel_map[channel] = channel;
}

void reset_drive_fault_words() {
  // The logs are battery-backed; the map is built again at power-up.
  for (auto& a : axis_channel_map) a = 0;
}

int16_t* drive_fault_log(int16_t board) {
  return bbu_array<int16_t>(bbu::drive_fault_logs + uint32_t(board != 0) * 32);
}

int16_t& drive_fault_log_index(int16_t board) {
  return *bbu_array<int16_t>(bbu::drive_fault_log_indexes + uint32_t(board != 0) * 2);
}

int16_t axis_fault_alarm(int16_t code, int16_t board) {
  // The controller reports code 89 while it starts up; it means nothing yet.
  if (code == 89 && tick_count.load(std::memory_order_relaxed) < 5) return 0;
  int16_t& index = drive_fault_log_index(board);
  if (index < 0 || index > 15) index = 0;
  drive_fault_log(board)[index] = code;
  ++index;
  int16_t d = int16_t(code - 1);
  int16_t channel = int16_t(d % 8);
  int16_t kind = int16_t(d / 8);
  if (d < 0 || kind > 13) return board ? ALARM_UNUSED_SECOND_BOARD_ERROR : ALARM_UNKNOWN_CONTROLLER_ALARM;
  int16_t row = board ? int16_t(channel + 6) : (channel <= 5 ? channel : int16_t(channel + 8));
  if constexpr (is_lathe) {
    if (kind == 11) return controller_alarm_table[row][11];  // communication failure: the row's own
    int16_t mapped = axis_channel_map[row];
    if (mapped < 0 || mapped > 15) mapped = row;
    return controller_alarm_table[mapped][kind];
  }
  return drive_fault_alarm_table[row][kind];
}

int16_t drive_alarm(int16_t kind, int16_t row) { return drive_fault_alarm_table[row][kind]; }
