// Factory values every machine model gets: the per-axis and common
// parameters and the settings that no model changes. Written first; a
// model's own values may follow them.
#include <iterator>

#include "pages/factory_model_data.h"

// Parameters by operator number, grouped as the parameters page shows them.
const number_value factory_common_parameters[] = {
    // STEPS/REVOLUTION of X Y Z U V W T
    {12, 32768}, {26, 32768}, {40, 32768}, {365, 32768}, {401, 32768}, {437, 32768}, {473, 32768},
    // EXACT STOP DIST. of X Y Z U
    {134, 15}, {135, 15}, {136, 15}, {374, 15},
    // SCALES PER INCH of X Y Z U V; SCALES PER REV of X Y Z V
    {327, 25400}, {328, 25400}, {329, 25400}, {386, 25400}, {422, 25400},
    {333, 50000}, {334, 50000}, {335, 50000}, {423, 50000},
    // SCALE GAIN MULT. of X Z B U V
    {279, 40}, {281, 40}, {283, 40}, {384, 40}, {420, 40},
    // MAX ERROR of B V W; FUSE LEVEL and MAX CURRENT of U W
    {159, 16384}, {398, 16384}, {434, 16384}, {363, 3000000}, {435, 3000000}, {369, 4095}, {441, 4095},
    // U: P GAIN, BACKLASH, D*D GAIN, ACC/DEC T CONST, ACCEL FEED FORWARD, SCREW COMP. COEF.,
    // SCREW COMP T. CONST, LINEAR SCREW OFFS
    {355, 32}, {366, 12}, {370, 1000}, {371, 200}, {376, -500000}, {377, -6000000}, {383, -24000}, {385, 400000},
    // V: SCREW COMP. COEF., SCREW COMP T. CONST, LINEAR SCREW OFFS
    {413, -6000000}, {419, -24000}, {421, 400000},
    // T: I GAIN, MAX TRAVEL, ACC/DEC T CONST
    {465, 64}, {467, 3381927}, {479, 500},
    // the spindle column: kinds 19, 20, 23, 24, 25
    {195, 10}, {196, 195}, {199, 25}, {200, 75}, {214, 173},
    // common parameters
    {66, 5000},        // SPINDLE ORI DELAY
    {67, 9000},        // GEAR CHANGE DELAY
    {68, 5000},        // DRAW BAR MAX DELAY
    {77, 200},         // SP LOCK SETTLE TIME
    {118, 30},         // SPINDLE REV TIME
    {119, 35},         // SPINDLE DECEL DELAY
    {207, 2000},       // SPIGOT TIMEOUT (MS)
    {216, 50},         // CNVYR RELAY DELAY
    {217, 50},         // CNVYR IGNORE OC TIM
    {218, 2000},       // CNVYR RETRY REV TIM
    {219, 5},          // CNVYR RETRY LIMIT
    {220, 30000},      // CNVYR RETRY TIMEOUT
    {221, 10},         // MAX TIME NO DISPLAY
    {226, 8998},       // EDITOR CLIPBOARD
    {227, 8999},       // DISK DIR NAME
    {228, 9999},       // QUICK CODE FILE
    {236, 2000},       // TSC LOW PR FLT
    {238, 10000},      // TSC MAX SPINDLE RPM
    {240, 1999999}, {241, 1999999}, {242, 1999999}, {243, 1999999},      // 1ST .. 4TH AUX MAX TRAVEL
    {244, -1999999}, {245, -1999999}, {246, -1999999}, {247, -1999999},  // 1ST .. 4TH AUX MIN TRAVEL
    {252, 1000},       // GEAR MOTOR TIMEOUT
    {258, 60},         // COLD SPINDLE TEMP.
    {292, 3},          // AUTO DOOR PAUSE
    {293, 2},          // AUTO DOOR BUMP
    {299, 10},         // AUTOFEED-STEP-UP
    {300, 20},         // AUTOFEED-STEP-DOWN
    {301, 5},          // AUTOFEED-MIN-LIMIT
    {318, 6000},       // APC PAL. CHAIN TIME
    {319, 6000},       // APC DOOR CLOSE TIME
    {352, 1},          // RELAY BANK SELECT
    {586, 750},        // MAX DOOR OPN SP RPM
    {618, 1},          // CAROUSEL TYPE
    {619, 100},        // PRE-GEAR CHANGE DLY
    {697, 800},        // NUV PURGE SIZE (ms)
    {698, 100},        // NUV PURGE- OFF TIME
    {712, 2},          // VD/MINI P.S. TYPE
    {715, 5},          // COLOR MESSAGE
    {716, 4},          // COLOR CMD POSITION
    {717, 90},         // COLOR CMD G-CODE
    {718, 5},          // COLOR CMD AXES LOAD
    {719, 48},         // COLOR CMD BOLD TEXT
    {720, 30},         // COLOR OVERRIDE
    {745, 198},        // COLOR RUNPROG 2
    {804, 6},          // TC CAROUSEL AXIS
    {811, 1000},       // AX INTRVL METERS
    {812, 10000},      // AX LUBE ON TIME
    {814, 20000},      // AX PRESSURE TIMEOUT
    {815, 25},         // AX LUBE INPUT
    {816, 52},         // AX LUBE OUTPUT
    {818, 112},        // SP ROTATION  INTRVL
    {819, 30},         // SP LUBE TIME INTRVL
    {820, 250},        // SP LUBE TIME
    {821, 12},         // SP LUBE INPUT
    {822, 28},         // SP LUBE OUTPUT
};
const int16_t factory_common_parameter_count = int16_t(std::size(factory_common_parameters));

// Settings by setting number.
const number_value factory_common_settings[] = {
    {4, 1},        // GRAPHICS RAPID PATH
    {5, 1},        // GRAPHICS DRILL POINT
    {11, 9},       // BAUD RATE SELECT
    {15, 1},       // H & T CODE AGREEMENT
    {22, 100},     // CAN CYCLE DELTA Z
    {27, 1},       // G76/G77 SHIFT DIR.
    {28, 1},       // CAN CYCLE ACT W/O X/Y
    {31, 1},       // RESET PROGRAM POINTER
    {32, 1},       // COOLANT OVERRIDE
    {34, 10000},   // 4TH AXIS DIAMETER
    {35, 3000},    // G60 OFFSET
    {40, 1},       // TOOL OFFSET MEASURE
    {41, 1},       // ADD SPACES RS232 OUT
    {43, 1},       // CUTTER COMP TYPE
    {44, 50},      // MIN F IN RADIUS CC %
    {49, 1},       // SKIP SAME TOOL CHANGE
    {54, 7},       // AUX AXIS BAUD RATE
    {70, 1},       // DPRNT OPEN/CLOS DCODE
    {71, 1000},    // DEFAULT G51 SCALING
    {79, 10000},   // 5TH AXIS DIAMETER
    {90, 200},     // MAX TOOLS TO DISPLAY
    {108, 1},      // QUICK ROTARY G28
    {115, 2},      // CONVEYOR ON-TIME(MIN)
    {118, 1},      // M99 BUMPS M30 CNTRS
    {142, 2500},   // OFFSET CHNG TOLERANCE
    {168, 2600}, {169, 2600}, {170, 2600}, {177, 2600},  // maintenance intervals
    {171, 10}, {172, 50}, {174, 50}, {175, 10}, {176, 220}, {180, 3000},
    {188, 1000}, {189, 1000}, {190, 1000},  // G51 X, Y, Z AXIS SCALE
    {191, 1},      // DEFAULT SMOOTHNESS
    {198, 235},    // BACKGROUND COLOR
};
const int16_t factory_common_setting_count = int16_t(std::size(factory_common_settings));
