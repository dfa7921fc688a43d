// The tool data operations of the conversational TOOL tab that the machining
// templates use: the tool-type check, the drill point length and the speeds
// and feeds computed from the cutting-data table. MILL; CNC thread.
#include "conversational/tool_setup.h"

#include <cmath>
#include <numbers>

#include "conversational/conversational.h"
#include "conversational/templates.h"
#include "interpreter/machine_queries.h"
#include "screen/screen_pass.h"
#include "executive/machine_parameters.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "offsets/offset_tables.h"
#include "screen/draw_primitives.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"

// Chip load in inches per tooth and surface speed in feet per minute, by tool
// material (carbide, high speed steel) and work material (21: none selected).
constexpr cutting_data_rec cutting_data_table[2][work_material_count] = {
    {
        {0.003, 450},  {0.003, 400},  {0.003, 325},  {0.004, 400},  {0.002, 250},  {0.002, 350},
        {0.0015, 200}, {0.0015, 250}, {0.002, 300},  {0.002, 275},  {0.002, 250},  {0.002, 100},
        {0.002, 70},   {0.0015, 60},  {0.002, 100},  {0.003, 400},  {0.003, 350},  {0.003, 350},
        {0.004, 1500}, {0.003, 800},  {0.004, 5000}, {0.0, 0},
    },
    {
        {0.004, 60},  {0.004, 40},  {0.004, 30},  {0.004, 40},   {0.0025, 35}, {0.0025, 35},
        {0.002, 30},  {0.002, 20},  {0.003, 30},  {0.003, 25},   {0.003, 20},  {0.002, 30},
        {0.002, 25},  {0.002, 15},  {0.0025, 25}, {0.004, 60},   {0.004, 50},  {0.004, 70},
        {0.005, 600}, {0.004, 250}, {0.0, 0},     {0.0, 0},
    },
};

namespace {

// Takes the zero-based table index, so callers holding a tool number subtract 1 first: tool 0
// becomes -1 and is refused.
bool tool_index_valid(int32_t index) { return index >= 0 && index < offset_tool_count; }

}  // namespace

// The first switch picks the refusal text before the tool is looked at, so a number outside the
// tables and an unsuitable type give the same message.
int16_t check_tool_type(int32_t tool, int16_t kind) {
  const char* text = nullptr;
  switch (kind) {
    case TOOL_CHECK_DRILLING: text = "Wrong tool type for drilling!"; break;
    case TOOL_CHECK_TAPPING: text = "Wrong tool type for tapping!"; break;
    case TOOL_CHECK_MILLING:
    case 4: text = "Wrong tool type for milling!"; break;
    case TOOL_CHECK_CENTER_DRILLING: text = "Wrong tool type for center drilling!"; break;
    // An unlisted kind is accepted here, before the range test, whatever the tool number.
    default: return 0;
  }
  // A tool number outside the tables is no tool of any type.
  if (!tool_index_valid(tool - 1)) {
    show_conv_message(text, 0);
    return -1;
  }
  const int16_t type = tool_types[tool - 1];
  bool suits = false;
  switch (kind) {
    case TOOL_CHECK_DRILLING: suits = type == TOOL_TYPE_DRILL; break;
    case TOOL_CHECK_TAPPING: suits = type == TOOL_TYPE_TAP; break;
    case TOOL_CHECK_CENTER_DRILLING: suits = type == TOOL_TYPE_CENTER_DRILL || type == TOOL_TYPE_DRILL; break;
    // Only the milling kinds, 3 and 4, still reach this default; unlisted kinds have already
    // returned.
    default: suits = type == TOOL_TYPE_SHELL_MILL || type == TOOL_TYPE_END_MILL; break;
  }
  if (suits) return 0;
  show_conv_message(text, 0);
  return -1;
}

// Reports one field at a time, the spindle speed first. An out-of-range tool gets -1 with no
// message of its own, which is why check_tool_type has to run before.
int16_t check_tool_cutting_data(int32_t tool, int16_t kind) {
  if (!tool_index_valid(tool - 1)) return -1;
  const char* field = nullptr;
  if (tool_spindle_speeds[tool - 1] <= 0) field = "Spindle RPM";
  else if (kind == TOOL_CHECK_TAPPING && tool_code8_values[tool - 1] <= 0) field = get_setting(SETTING_DIMENSIONING) == 1 ? "Pitch" : "TPI";
  else if (kind != TOOL_CHECK_TAPPING && tool_feed_rates[tool - 1] <= 0) field = "Feedrate";
  if (!field) return 0;
  char text[conv_message_text_size + 1];
  format_string(text, "Enter the %s of tool %ld on the TOOL tab!", field, long(tool));
  show_conv_message(text, 0);
  return -1;
}

// Half the diameter over the tangent of half the point angle. In inches, a stored diameter of 5000
// is 0.5; with 118 degrees the length is 0.25 / tan(59) = about 0.150.
float compute_drill_point_length(int32_t index) {
  if (!tool_index_valid(index)) return 0.0f;
  const int32_t angle = tool_point_angles[index];
  // Angle 0 means no point; going on would divide by tan(0).
  if (angle == 0) return 0.0f;
  const float s = get_setting(SETTING_DIMENSIONING) == 1 ? 1000.0f : 10000.0f;
  const float diameter = float(actual_diameter[index]) / s;
  const float half_angle = float(angle) / 2.0f * std::numbers::pi_v<float> / 180.0f;
  return diameter / 2.0f / std::tan(half_angle);
}

// Example in inches: carbide, work material 0 (0.003, 450), stored diameter 5000 and 4 flutes give
// 450 * 12 / (pi * 0.5) = about 3438 rpm, and 0.003 * 4 * 3438 = 41.256 inches per minute, stored
// in ten-thousandths.
void compute_tool_speeds_and_feeds(int32_t index) {
  if (!tool_index_valid(index)) return;
  // Leaving here, rather than through the else branch, keeps a tap's entered speed from being
  // zeroed.
  if (tool_types[index] == TOOL_TYPE_TAP) return;
  const int16_t material = tool_material_table[index];
  const int16_t work = work_material;
  const int32_t diameter = actual_diameter[index];
  // These tests keep both table subscripts in range and the divisor nonzero.
  if ((material == TOOL_MATERIAL_CARBIDE || material == TOOL_MATERIAL_HSS) && work >= 0 && work < WORK_MATERIAL_NONE &&
      diameter != 0) {
    const cutting_data_rec& c = cutting_data_table[material][work];
    const bool metric = get_setting(SETTING_DIMENSIONING) == 1;
    const double pi = std::numbers::pi;
    double rpm;
    if (metric)
      rpm = double(c.surface_speed) * 0.3048 * 1000.0 / (pi * (double(diameter) / 1000.0));
    else
      rpm = double(c.surface_speed) * 12.0 / (pi * (double(diameter) / 10000.0));
    int32_t whole = round_to_int(rpm);
    const int32_t limit = par<PAR_MAX_SPINDLE_RPM>();
    // Limited before the feed is worked out, so a capped speed lowers the feed with it and the
    // chip load per tooth stays as tabled.
    if (whole > limit) whole = limit;
    tool_spindle_speeds[index] = whole;
    const double flutes = double(tool_flutes[index]);
    const double feed = metric ? c.chip_load * 25.4 * flutes * double(whole) * 1000.0
                               : c.chip_load * flutes * double(whole) * 10000.0;
    tool_feed_rates[index] = int32_t(feed);
  } else {
    // A user material lands here too and loses its entered speed and feed, so the TOOL tab tests
    // for TOOL_MATERIAL_USER before calling.
    tool_spindle_speeds[index] = 0;
    tool_feed_rates[index] = 0;
  }
}

// Nests one-pixel frames inwards, so the outer size stays w by h. The tab's call with 185, 110,
// 133, 116 and thickness 2 draws corners 185,110 to 317,225, then 186,111 to 316,224.
void draw_thick_frame(int16_t x, int16_t y, int16_t w, int16_t h, int16_t thickness, int16_t colour) {
  const int16_t kept = get_colour();
  set_colour(colour);
  for (int16_t k = 0; k < thickness; ++k)
    draw_frame(int16_t(x + k), int16_t(y + k), int16_t(x + w - 1 - k), int16_t(y + h - 1 - k), 0);
  set_colour(kept);
}

void show_caption_preview(const char* caption) {
  hide_conv_message();
  if (current_page == PAGE_CONVERSATIONAL)
    show_cursor_keys_hint();
  else
    show_activate_tabs_hint();
  // Until the axes are zeroed, the notice takes the caption's place.
  if (all_axes_zeroed())
    draw_tab_caption(caption);
  else
    show_not_zeroed_notice();
}

void preview_setup_tab() { show_caption_preview("SETUP"); }
void preview_tool_setup_tab() { show_caption_preview("TOOL SETUP"); }
