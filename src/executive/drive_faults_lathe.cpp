// The LATHE's controller alarm table: the alarm of each controller row and
// fault kind, read through the channel map by axis_fault_alarm and by axis
// through get_axis_controller_alarm. LATHE only. CNC thread.
#include "executive/alarm_numbers.h"
#include "executive/drive_faults.h"
#include "executive/machine_parameters.h"

// Columns as drive_fault_alarm_table. 239 is the first board's unknown
// alarm, 798 and 799 the second board's unused channel faults.
const int16_t controller_alarm_table[16][14] = {
    {103, 108, 135, 139, 145, 153, 161, 165, 182, 217, 224, 101, 316, 333},  // X
    {104, 109, 136, 140, 146, 154, 162, 166, 183, 218, 225, 157, 317, 334},  // Y
    {105, 110, 137, 141, 147, 155, 163, 167, 184, 219, 226, 123, 318, 335},  // Z
    {106, 111, 138, 142, 148, 156, 164, 168, 185, 220, 227, 239, 319, 336},  // A
    {187, 188, 189, 190, 191, 192, 193, 194, 195, 221, 228, 239, 394, 392},  // B
    {270, 271, 272, 273, 274, 275, 276, 277, 278, 222, 229, 239, 621, 620},  // C
    {701, 711, 721, 731, 468, 741, 751, 652, 761, 771, 781, 791, 462, 664},  // second board, channel 0
    {702, 712, 722, 732, 469, 742, 752, 653, 762, 772, 782, 792, 463, 665},
    {703, 713, 723, 733, 470, 743, 753, 654, 763, 773, 783, 756, 464, 666},
    {704, 714, 724, 734, 798, 744, 754, 798, 764, 774, 784, 793, 720, 760},
    {705, 715, 725, 735, 798, 745, 755, 798, 765, 775, 785, 793, 729, 769},
    {706, 716, 726, 736, 798, 746, 756, 798, 766, 776, 786, 793, 730, 770},
    {707, 717, 727, 737, 799, 747, 757, 799, 767, 777, 787, 799, 799, 799},
    {708, 718, 728, 738, 799, 748, 758, 799, 768, 778, 788, 799, 799, 799},  // second board, channel 7
    {709, 719, 729, 739, 749, 239, 759, 769, 233, 779, 231, 239, 239, 239},  // first board, channel 6
    {237, 236, 730, 235, 750, 173, 760, 770, 234, 790, 232, 239, 239, 239},  // first board, channel 7
};

int16_t get_axis_controller_alarm(int16_t kind, int16_t axis) {
  int16_t row = int16_t(get_axis_parameter(KIND_AXIS_CHANNEL, axis));
  if (row < 0 || row > 15 || kind < 0 || kind > 13) return ALARM_UNKNOWN_CONTROLLER_ALARM;
  return controller_alarm_table[row][kind];
}

