// The pocket cycle G150 (CNC thread): set-up from the G150 block, the step
// machine, the levels and the finishing pass. Each call does one step and
// queues at most eight blocks.
#include "interpreter/pocket_cycle.h"

#include <algorithm>

#include "executive/alarm_numbers.h"
#include "executive/block_builders.h"
#include "executive/machine_parameters.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "executive/spindle.h"
#include "executive/switch_bits.h"
#include "interpreter/axis_targets.h"
#include "interpreter/block_dispatch.h"
#include "interpreter/block_parser.h"
#include "interpreter/cutter_compensation.h"
#include "interpreter/modal_state.h"
#include "interpreter/motion_queue.h"
#include "interpreter/read_ahead.h"
#include "offsets/offset_tables.h"
#include "offsets/tool_management.h"
#include "toolchanger/tool_changer.h"

int32_t pocket_step_over_x;
int32_t pocket_step_over_y;
int32_t pocket_finish_allowance;
int32_t pocket_depth_step;
int32_t pocket_r_plane;
int32_t pocket_total_depth;
int16_t pocket_depth_sign;
int32_t pocket_depth_done;
int32_t pocket_level_z;
int32_t pocket_initial_z;
int16_t pocket_phase;
int16_t pocket_saved_side;
pocket_element_rec pocket_contour[pocket_contour_size + 1];
int16_t pocket_contour_count;
pocket_element_rec pocket_offset_contour[pocket_offset_size];
int16_t pocket_offset_count;
int16_t pocket_offset_total;
int32_t pocket_perimeter;

int32_t pocket_element_boxes[pocket_offset_size][4];
int32_t pocket_box_min_x, pocket_box_max_x, pocket_box_min_y, pocket_box_max_y;
int32_t pocket_scan_x, pocket_scan_y;
pocket_segment_rec pocket_segments[pocket_segment_size];
int16_t pocket_segment_count;
int16_t pocket_current_segment;
int16_t pocket_current_element;
int16_t pocket_position_flag;

namespace {

bool has(char letter) { return block_word_counts[letter_slot(letter)] > 0; }
int32_t word(char letter) { return block_word_values[letter_slot(letter)]; }
// The slot can hold a value although the block has no such word, so the count decides and a
// missing word reads as 0.
int32_t given(char letter) { return has(letter) ? word(letter) : 0; }
bool left_or_right(int16_t g) { return g == 41 || g == 42; }
bool group_id(int32_t v) { return v >= 1000 && v <= 2999; }
int32_t z_offset() { return axis_offsets[AXIS_Z]; }

// Mirroring one of the two axes swaps left and right; mirroring both amounts to half a turn and
// leaves the side as it is.
bool one_of_x_y_mirrored() {
  if (!mirror_active) return false;
  return ((mirror_bits & mirror_bit(AXIS_X)) != 0) != ((mirror_bits & mirror_bit(AXIS_Y)) != 0);
}

// The write index points behind the newest block, so this must directly follow the call that
// queued it.
void mark_last_single_block() {
  const int16_t last = previous_queue_slot(motion_queue_write_index.load(std::memory_order_relaxed));
  motion_queue[last].flags = int16_t(motion_queue[last].flags | BLOCK_SINGLE_BLOCK);
}

// The cycle's tool radius from D; 0 or 471.
int16_t pocket_radius_from_d(int32_t* radius) {
  *radius = 0;
  // A D outside the offset table gives radius 0 without an alarm, unless advanced tool management
  // is on and both D and the active tool code are group numbers. Then the group's diameter offset
  // stands in: negative or too large is an alarm, 0 means no radius.
  int32_t d = word('D');
  if (!(d >= 1 && d <= offset_tool_count)) {
    if (!((common_switch_4() & CS4_ADVANCED_TOOL_MGMT) && group_id(active_tool_group_code) && group_id(d))) return 0;
    if (tool_group_diameter_offset < 0) return ALARM_OUT_OF_TOOLS;
    d = tool_group_diameter_offset;
    if (d == 0) return 0;
    if (d > offset_tool_count) return ALARM_OUT_OF_TOOLS;
  }
  *radius = tool_offset_axis_value(TOOL_DIAMETER_GEOMETRY, d - 1) + tool_offset_axis_value(TOOL_DIAMETER_WEAR, d - 1);
  return 0;
}

// Rapid of Z alone to the machine-side z.
void rapid_z(int32_t z) { queue_machine_move(0, 0, z, 0, 0, 0, 0, 0, 0, 0, 1, MOVE_Z); }

}  // namespace

// Adding the offset turns the machine target into a program Z; the rapids of the cycle subtract it
// again. It must be set before start_pocket_cycle, which counts an incremental R from it.
void set_pocket_initial_z() { pocket_initial_z = axis_targets[AXIS_Z] + axis_offsets[AXIS_Z]; }

int16_t run_pocket_cycle() {
  // Room for a whole step is checked before anything changes, so a full queue simply repeats the
  // same step on the next call.
  if (check_queue_space(8) != 0) return -1;
  if (pending_stop_code == 0) {
    switch (multistep_code_state) {
      case 1:
        // The state advances even if the set-up fails; the pending stop then keeps the next step
        // from running.
        pending_stop_code = start_pocket_cycle();
        multistep_code_state = 2;
        break;
      case 2:
        read_pocket_contour();
        multistep_code_state = 3;
        break;
      case 3:
        build_offset_contour();
        multistep_code_state = 4;
        break;
      case 4: start_pocket_cutting(); break;
      case 5: mill_pocket_level(); break;
      case 6: finish_pocket(); break;
      default: break;
    }
  }
  if (pending_stop_code != 0) read_ahead_running = 0;
  // State 1 at this point means that finish_pocket has just set it back, since the set-up step
  // leaves 2. Any other state, or an alarm, asks for another call.
  return multistep_code_state == 1 && pending_stop_code == 0 ? 0 : -1;
}

int16_t start_pocket_cycle() {
  // 1-2. Feed, planes and words.
  if (word('F') <= 0) return ALARM_NO_FEED_RATE;
  // In G91 R counts from the initial Z and Z from the R plane. G90 with R100 and Z-500 gives a
  // depth of -600, which is stored below as 600 with the sign -1.
  if (modal_codes[GROUP_DISTANCE] == 91) {
    pocket_r_plane = word('R') + pocket_initial_z;
    pocket_total_depth = word('Z');
  } else {
    pocket_r_plane = word('R');
    pocket_total_depth = word('Z') - word('R');
  }
  pocket_depth_step = given('Q');
  pocket_step_over_x = given('I');
  pocket_step_over_y = given('J');
  pocket_finish_allowance = given('K');
  pocket_depth_done = 0;
  pocket_depth_sign = 1;
  if (pocket_total_depth < 0) pocket_total_depth = -pocket_total_depth, pocket_depth_sign = -1;
  // 3-4. The contour's P and the pocket words.
  if (!has('P')) return ALARM_NO_P_CODE;
  if (p_word_decimal_flag) return ALARM_INVALID_P_CODE_IN_CALL;
  if (!(pocket_depth_step > 0 && pocket_step_over_x >= 0 && pocket_step_over_y >= 0 && pocket_finish_allowance >= 0 &&
        (pocket_step_over_x != 0) != (pocket_step_over_y != 0)))
    return ALARM_INVALID_IJK_OR_Q;
  // 5. The side; the cycle's own moves are not compensated.
  pocket_saved_side = modal_codes[GROUP_CUTTER_COMP];
  if (one_of_x_y_mirrored() && left_or_right(pocket_saved_side))
    pocket_saved_side = pocket_saved_side == 41 ? int16_t(42) : int16_t(41);
  modal_codes[GROUP_CUTTER_COMP] = 40;
  // 6. A rapid to the X, Y, A, B of the block.
  constexpr char letters[5] = {'X', 'Y', 'Z', 'A', 'B'};
  // The tables are indexed by axis number, so Z keeps its place although the loop leaves it out.
  constexpr int32_t bits[5] = {MOVE_X, MOVE_Y, 0, MOVE_A, MOVE_B};
  int32_t targets[5] = {}, mask = 0;
  for (int16_t a : {AXIS_X, AXIS_Y, AXIS_A, AXIS_B}) {
    if (!has(letters[a])) continue;
    if (!(common_switch_4() & CS4_HIGH_SPEED_RAPIDS)) axis_targets_previous[a] = axis_targets[a];
    targets[a] = compute_axis_target(word(letters[a]), a, modal_codes[GROUP_DISTANCE]);
    mask |= bits[a];
  }
  // Without X, Y, A or B in the block nothing is queued.
  if (mask != 0)
    queue_machine_move(targets[0], targets[1], 0, targets[3], targets[4], 0, 0, 0, 0, 0, 1, mask | MOVE_SINGLE_BLOCK);
  // 7. Side and radius of the offset.
  comp_side = pocket_saved_side;
  int32_t radius = 0;
  if (!left_or_right(pocket_saved_side)) {
    // Without G41 or G42 the radius stays 0, and the contour is offset to the left by the
    // allowance alone.
    comp_side = 41;
  } else {
    if (int16_t r = pocket_radius_from_d(&radius)) return r;
    // With this setting on, the offset table holds diameters: 500 becomes a radius of 250.
    if (get_setting(SETTING_TOOL_OFFSET_MEASURE) != 0) radius >>= 1;
    // A negative radius means the other side: -50 with G41 is handled as 50 with G42, so the
    // geometry works with a positive radius.
    if (radius < 0) radius = -radius, comp_side = comp_side == 41 ? int16_t(42) : int16_t(41);
  }
  // Roughing leaves the allowance standing: a radius of 250 and K of 20 give 270.
  // mill_pocket_level takes the 20 off again for the finishing pass.
  comp_radius = radius + pocket_finish_allowance;
  return 0;
}

void start_pocket_cutting() {
  rapid_z(pocket_r_plane - z_offset());
  mark_last_single_block();
  // The S word is still that of the G150 block, because read_pocket_contour restored it after
  // parsing the contour.
  if (has('S')) interpret_address_word('S', word('S'));
  else queue_spindle_speed_block(word('S'));
  mark_last_single_block();
  // The spindle is started clockwise if it stands still; a direction already commanded is kept.
  if (spindle_direction == 0) interpret_address_word('M', 3);
  multistep_code_state = 5;
  // Phase 5 with the element count at 0 is what mill_pocket_level takes as the start of a new
  // level.
  pocket_phase = 5;
  pocket_offset_count = 0;
}

// Each level passes through phases 5, 6 and 7, one small step per call, so that a call stays
// within the queue space checked by run_pocket_cycle. pocket_offset_count carries the position
// from call to call in phases 5 and 7 and must be 0 on entering either.
void mill_pocket_level() {
  if (pocket_phase == 5) {
    if (pocket_offset_count == 0) {
      // The last level takes what is left: a depth of 600 with Q250 is cut at 250, 500 and 600.
      pocket_depth_done = std::min(pocket_depth_done + pocket_depth_step, pocket_total_depth);
      pocket_level_z = pocket_r_plane - z_offset() + pocket_depth_sign * pocket_depth_done;
      plunge_to_pocket_level(pocket_level_z);
    }
    add_element_box(pocket_offset_count);
    if (++pocket_offset_count < pocket_offset_total) return;
    pocket_phase = 6;
    pocket_current_element = 0;
    pocket_current_segment = 0;
    pocket_position_flag = -1;
    // Scanning starts at the maximum corner of the box and is finished when X or Y has come down
    // to its minimum.
    pocket_scan_x = pocket_box_max_x;
    pocket_scan_y = pocket_box_max_y;
    pocket_segment_count = 0;
    pocket_offset_count = 0;
    return;
  }
  if (pocket_phase == 6) {
    const bool scanned = pocket_scan_x <= pocket_box_min_x || pocket_scan_y <= pocket_box_min_y;
    // One line at most is added per call, and with fewer than 50 segments pending, so at least 15
    // of the 64 slots are free when add_scan_line starts.
    if (pocket_segment_count < pocket_segments_ahead && !scanned) add_scan_line();
    if (pending_stop_code != 0) return;
    if (pocket_segment_count > 0) {
      // Segments still pending are cut before the phase can end, even when the scan itself is
      // finished.
      cut_next_segment();
    } else if (pocket_scan_x <= pocket_box_min_x || pocket_scan_y <= pocket_box_min_y) {
      // The limits are tested afresh, since add_scan_line may have moved the scan position after
      // scanned was worked out.
      plunge_to_pocket_level(pocket_level_z);
      pocket_phase = 7;
      pocket_offset_count = 0;
    }
    return;
  }
  // 7: the contour pass, one element per call.
  const pocket_element_rec& e = pocket_offset_contour[pocket_offset_count];
  queue_pocket_move(pocket_offset_count, e.end_x, e.end_y, 1);
  if (++pocket_offset_count < pocket_offset_total) return;
  pocket_offset_count = 0;
  if (pocket_depth_done >= pocket_total_depth) {
    if (pocket_finish_allowance != 0) {
      // With the values above, comp_radius goes from 270 back to 250 and the contour is built
      // anew. That leaves the element count at the total, so it has to be cleared for
      // finish_pocket.
      comp_radius -= pocket_finish_allowance;
      build_offset_contour();
      pocket_offset_count = 0;
    }
    multistep_code_state = 6;
  } else {
    // The element count is already 0, so the next call starts the next level.
    pocket_phase = 5;
  }
}

void finish_pocket() {
  // Without an allowance, or without G41 or G42, there is no finishing pass and the first call
  // goes straight to the retract.
  if (pocket_finish_allowance != 0 && left_or_right(pocket_saved_side)) {
    if (pocket_offset_count == 0)
      plunge_to_pocket_level(pocket_r_plane - z_offset() + pocket_depth_sign * pocket_total_depth);
    const pocket_element_rec& e = pocket_offset_contour[pocket_offset_count];
    queue_pocket_move(pocket_offset_count, e.end_x, e.end_y, 1);
    if (++pocket_offset_count < pocket_offset_total) return;
    // read_pocket_contour parked the lead-in just behind the contour. Going to its start takes the
    // tool off the wall, back to where it stood before the lead-in.
    const pocket_element_rec& lead_in = pocket_contour[pocket_contour_count];
    queue_pocket_line(lead_in.start_x, lead_in.start_y);
  }
  // This is the sign to run_pocket_cycle that the cycle is done.
  multistep_code_state = 1;
  rapid_z((modal_codes[GROUP_RETURN_PLANE] == 98 ? pocket_initial_z : pocket_r_plane) - z_offset());
  modal_codes[GROUP_CUTTER_COMP] = pocket_saved_side;
}

// Setting the counts to 0 is enough to make the tables empty; their contents and the words of the
// cycle stay.
void clear_pocket_cycle_state() {
  pocket_phase = 0;
  pocket_contour_count = 0;
  pocket_offset_count = 0;
  pocket_offset_total = 0;
  pocket_segment_count = 0;
  pocket_current_segment = 0;
  pocket_current_element = 0;
  pocket_position_flag = 0;
}

void reset_pocket_cycle_words() {
  pocket_step_over_x = pocket_step_over_y = pocket_finish_allowance = pocket_depth_step = 0;
  pocket_r_plane = pocket_total_depth = pocket_depth_done = pocket_level_z = pocket_initial_z = 0;
  // The sign is a factor in the level calculation, so its neutral value is 1 and not 0.
  pocket_depth_sign = 1;
  pocket_phase = 0;
  pocket_saved_side = 0;
  for (auto& e : pocket_contour) e = pocket_element_rec{};
  for (auto& e : pocket_offset_contour) e = pocket_element_rec{};
  pocket_contour_count = pocket_offset_count = pocket_offset_total = 0;
  pocket_perimeter = 0;
  for (auto& b : pocket_element_boxes) b[0] = b[1] = b[2] = b[3] = 0;
  pocket_box_min_x = pocket_box_max_x = pocket_box_min_y = pocket_box_max_y = 0;
  pocket_scan_x = pocket_scan_y = 0;
  for (auto& s : pocket_segments) s = pocket_segment_rec{};
  pocket_segment_count = 0;
  pocket_current_segment = 0;
  pocket_current_element = 0;
  pocket_position_flag = 0;
}
