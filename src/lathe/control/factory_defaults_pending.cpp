// Stand-in for the LATHE factory defaults: model 1's telling values and a
// machine whose X (on the diameter) and Z home and move, every other axis
// disabled. CNC thread.
#include "lathe/control/factory_defaults.h"

#include <iterator>

#include "executive/machine_parameters.h"
#include "executive/parameters.h"
#include "pages/maintenance_page.h"

namespace {

struct number_value_rec {
  int16_t number;
  int32_t value;
};

// Settings every model gets, then model 1's tailstock clearances. Left out
// until the lathe's own settings code is built: 72 CAN CYCLE CUT DEPTH (1000),
// 73 CAN CYCLE RETRACTION (500), 90 GRAPH Z ZERO LOCATION (-80000) and 91
// GRAPH X ZERO LOCATION (-60000), whose numbers the common code still reads
// with the MILL's meanings (G68 rotation, G68 increment, tool rows shown,
// advanced jog).
constexpr number_value_rec lathe_settings[] = {
    {4, 1},     {5, 1},     {11, 9},       {22, 100},     {28, 1},     {31, 1},   {32, 1},    {41, 1},
    {43, 1},    {44, 50},   {54, 7},       {70, 1},       {74, 1},     {75, 1},
    {81, 1},    {85, 500},  {99, 30},      {102, 10000},  {115, 2},    {118, 1},
    {133, 1},   {157, 1},   {179, 100},    {180, 3000},   {198, 235},
    {93, -100000}, {94, -5000},  // TAILSTOCK X and Z CLEARANCE of model 1
};

// Common parameters every model gets.
constexpr number_value_rec lathe_common_parameters[] = {
    {219, 5},       {220, 30000},                   // CNVYR RETRY LIMIT and TIMEOUT
    {226, 8998},    {227, 8999},   {228, 9999},     // EDITOR CLIPBOARD, DISK DIR NAME, QUICK CODE FILE
    {240, 1999999}, {241, 1999999}, {242, 1999999}, {243, 1999999},      // AUX MAX TRAVEL
    {244, -1999999}, {245, -1999999}, {246, -1999999}, {247, -1999999},  // AUX MIN TRAVEL
};

// Model 1's own parameters.
constexpr number_value_rec model_1_parameters[] = {
    {PAR_NUMBER_OF_TOOLS, 50},
    {PAR_TOOL_CHANGER_TYPE, 3},
    {PAR_MAX_SPINDLE_RPM, 3000},
    {PAR_MAX_SP_RPM_LOW_GEAR, 975},
    {600, 7},     // PEAK SPIN. PWR - KW
    {736, 1},     // SPINDLE TYPE
    {60, 1000},   // TURRET IN POS DELAY
    {61, 100},    // TURRET LOCK DELAY
    {PAR_MAX_FEED, 500},  // MAX FEED (INCH/MIN): feed moves of X and Z up to 500 in/min
    // The switch words keep what the common code, which still reads their
    // bits with the MILL's meanings, needs (ENABLE MACRO, HANDLE CURSOR,
    // ENABLE CHIP CONVEYR, SPIN MOTOR OTEMP NC); model 1's own words
    // (B90C8295, 8AA5A001, 200C7A10, 00000C80) come with the lathe code that
    // reads them.
    {57, 0x1400000},  // COMMON SWITCH 1
    {209, 0x8},       // COMMON SWITCH 2
    {278, 0x4000},    // COMMON SWITCH 3
    {315, 0},         // COMMON SWITCH 4: no fourth or fifth axis
    // PWR FAULT THRESHOLD (730) is not written: at 0 no power fault is watched.
};

// The servo column of X and Z by kind: SWITCHES, P, D and I GAIN, RATIO
// (steps per inch), MAX TRAVEL (filled per axis), ACCELERATION, MAX SPEED,
// MAX ERROR, FUSE LEVEL, BACK EMF, STEPS/REVOLUTION, BACKLASH, DEAD ZONE,
// IN POSITION LIMIT, MAX CURRENT, D*D GAIN, ACC/DEC T CONST, then EXACT STOP
// DIST. (20), SCALE GAIN MULT. (30), SCALES PER INCH (32), SCALES PER REV (33).
constexpr int16_t servo_kinds[] = {0, 1, 2, 3, 4, 6, 7, 8, 9, 11, 14, 15, 17, 20, 30, 32, 33};
constexpr int32_t x_values[] = {0x103 | LSW_DIAMETER_PRG, 40, 5000, 16, 138718, 1200000, 2600000, 16384, 1000000,
                                32768, 250, 1150, 150, 15, 40, 25400, 50000};
constexpr int32_t z_values[] = {0x103, 40, 5000, 16, 138718, 1000000, 2000000, 16384, 1000000,
                                32768, 250, 1150, 150, 15, 40, 25400, 50000};
static_assert(std::size(servo_kinds) == std::size(x_values) && std::size(x_values) == std::size(z_values));

constexpr int16_t AXIS_X = 0, AXIS_Z = 2;

void write_numbers(const number_value_rec* list, size_t count) {
  for (size_t i = 0; i < count; ++i) set_parameter_by_number(list[i].number, list[i].value);
}

}  // namespace

// PENDING: the lathe factory-defaults issue replaces this with the LATHE
// set_factory_parameters of the 20 lathe models (the common block of 29
// settings and 257 parameters, the model groups, the maintenance reset).
void set_lathe_factory_stand_in(int16_t model) {
  for (const number_value_rec& s : lathe_settings) {
    if (s.number == 93 || s.number == 94) {
      if (model == 1) set_setting(s.number, s.value);
    } else {
      set_setting(s.number, s.value);
    }
  }
  write_numbers(lathe_common_parameters, std::size(lathe_common_parameters));
  // Every axis but X and Z off, the main spindle's column too: its drive
  // values come with the lathe models.
  for (int16_t axis = 0; axis < parameter_axis_count; ++axis)
    if (axis != AXIS_X && axis != AXIS_Z) set_axis_parameter(KIND_SWITCHES, axis, SW_DISABLED);
  if (model == 1) {
    write_numbers(model_1_parameters, std::size(model_1_parameters));
    for (size_t i = 0; i < std::size(servo_kinds); ++i) {
      set_axis_parameter(servo_kinds[i], AXIS_X, x_values[i]);
      set_axis_parameter(servo_kinds[i], AXIS_Z, z_values[i]);
    }
    set_parameter_by_number(6, 499386);   // X MAX TRAVEL (STEPS)
    set_parameter_by_number(34, 665848);  // Z MAX TRAVEL (STEPS)
  }
  for (int16_t job = 0; job < 30; ++job) maintenance_due[job] = -1;  // no job monitored
}
