// Parameter names by slot and number, the bit-name tables, and the
// PARAMETERS page's groups and lines, in MILL and in LATHE.
#include <cstring>
#include <string>

#include "exec_core_fixture.h"
#include "executive/machine_parameters.h"
#include "executive/parameter_groups.h"
#include "executive/parameter_names.h"
#include "screen/lang_texts.h"
#include "transfer/table_texts.h"

namespace {

// The MILL cases. Skipping in SetUp keeps the test body from running at all, so the bodies may
// assume ten columns per kind without asking for the machine type themselves. The skip also
// returns before the English texts are installed.
struct parameter_names : exec_core_test {
  void SetUp() override {
    exec_core_test::SetUp();
    if constexpr (is_lathe) GTEST_SKIP() << "MILL tables; the LATHE's twelve-axis tables have their own cases below";
    install_english();
  }
  // Fetches a name the way a caller with a plain buffer would. The buffer is filled with 'x'
  // first, so a name copied without its ending zero shows up with x's behind it. The call must
  // return 0 for every slot asked, even one outside the table.
  static std::string name_of_slot(int16_t slot) {
    char out[parameter_name_size + 8];
    std::memset(out, 'x', sizeof out);
    EXPECT_EQ(get_parameter_name(out, slot), 0);
    return out;
  }
  // Goes through parameter_slot, so a wrong number-to-slot search shows here as a wrong name.
  static std::string name_of(int16_t number) { return name_of_slot(parameter_slot(number)); }
};

// A per-axis parameter sits at kind x axis count + axis. With ten columns, number 64 (axis 2, kind
// 25) is slot 252 and number 69 (axis 3, kind 24) is slot 243. Number 786 has a valid slot, 450,
// but an empty name, so an empty name alone does not mean that the slot is missing.
TEST_F(parameter_names, NumbersNameTheirAxisAndKind) {
  struct row {
    int16_t number;
    int16_t axis, kind;
    const char* name;
  };
  const row rows[] = {
      {1, 0, 0, "SWITCHES"},           {15, 1, 0, "SWITCHES"},           {2, 0, 1, "P GAIN"},
      {64, 2, 25, "TOOL CHANGE OFFSET"}, {69, 3, 24, "AIR BRAKE DELAY"},
      {132, 1, 23, "SCREW COMP. COEF."}, {133, 2, 23, "SCREW COMP. COEF."},
      {588, 0, 36, "ENC. SCALE FACTOR"}, {597, 5, 36, "ENC. SCALE FACTOR"}, {786, 0, 45, ""},
  };
  for (const row& r : rows) {
    int16_t slot = parameter_slot(r.number);
    EXPECT_EQ(slot, r.kind * parameter_axis_count + r.axis) << r.number;
    EXPECT_EQ(name_of(r.number), r.name) << r.number;
  }
}

// The common parameters begin at slot 460, behind 46 kinds of ten columns. Their order is not
// numeric: slot 545 holds 278 and slot 546 holds 248, so a slot cannot be worked out from the
// number by counting.
TEST_F(parameter_names, CommonNamesFollowTheSlotOrder) {
  struct row {
    int16_t slot;
    int16_t number;
    const char* name;
  };
  const row rows[] = {
      {460, 57, "COMMON SWITCH 1"}, {545, 278, "COMMON SWITCH 3"}, {546, 248, "SMTC RLY ON/OFF DLY"},
      {491, 90, "M MACRO CALL O9009"}, {501, 100, "G MACRO CALL O9019"}, {736, 829, "SPARE PARAMETER"},
  };
  for (const row& r : rows) {
    EXPECT_EQ(parameter_numbers[size_t(r.slot)], r.number);
    EXPECT_EQ(name_of_slot(r.slot), r.name) << r.slot;
  }
  EXPECT_EQ(name_of(818), "SP ROTATION  INTRVL");  // two blanks, as the control shows it
}

// Column 5 of kind 36 is slot 365, and here it belongs to 597, while 593 has no slot at all. In
// the LATHE table further down both numbers exist, so the same number must not be assumed valid on
// both machines.
TEST_F(parameter_names, C_AxisTakes597Not593) {
  EXPECT_EQ(parameter_slot(593), -1);
  EXPECT_EQ(parameter_slot(597), 36 * parameter_axis_count + 5);
}

// The digital drive changes names in column 5 only: slot 45 turns from the ratio into "SLIP GAIN",
// while slots 40 and 44 of the same kind keep the axis name. Kind 36 keeps its name even in column
// 5, and the common slot 545 is untouched.
TEST_F(parameter_names, SpindleNamesOnlyForTheSpindleColumnWithTheDigitalDrive) {
  struct row {
    int16_t slot;
    bool digital_drive;
    const char* name;
  };
  const row rows[] = {
      {4 * 10 + 5, false, "RATIO (STEPS/UNIT)"}, {4 * 10 + 5, true, "SLIP GAIN"},
      {25 * 10 + 5, true, "D:Y CURRENT RATIO%"}, {36 * 10 + 5, true, "ENC. SCALE FACTOR"},
      {4 * 10 + 0, true, "RATIO (STEPS/UNIT)"},  {4 * 10 + 4, true, "RATIO (STEPS/UNIT)"},
      {545, true, "COMMON SWITCH 3"},
  };
  for (const row& r : rows) {
    // Writes the whole word in every row, so a row without the drive does not inherit the bit from
    // the row before.
    parameter(278, r.digital_drive ? CS3_DIGITAL_SPINDLE_DRIVE : 0);
    EXPECT_EQ(name_of_slot(r.slot), r.name) << r.slot << " " << r.digital_drive;
  }
}

// The two slots lie just outside either end of the table. The answer is still 0 with a properly
// ended empty text, so the return value does not tell a caller that the slot was bad.
TEST_F(parameter_names, SlotOutsideTheTableHasAnEmptyName) {
  EXPECT_EQ(name_of_slot(-1), "");
  EXPECT_EQ(name_of_slot(parameter_slot_count), "");
}

TEST_F(parameter_names, LongNameIsCutToTwentyCharactersAndEnded) {
  // Join the first kind names into one text of more than 20 characters, as a
  // language file with a long name would give.
  const char* first = get_axis_parameter_name_text(0);
  // The joining below works only if the names lie back to back with a single zero between them;
  // these two checks stop the case if the layout is different.
  ASSERT_EQ(get_axis_parameter_name_text(1), first + std::strlen(first) + 1);
  ASSERT_EQ(get_axis_parameter_name_text(2), get_axis_parameter_name_text(1) + std::strlen(get_axis_parameter_name_text(1)) + 1);
  // Writes into the stored texts themselves and not into a copy, which is what lets name_of_slot
  // see the joined name.
  char* text = const_cast<char*>(first);
  text[std::strlen(text)] = '-';
  // The length has to be taken anew. After the first '-' the text runs on to the end of the second
  // name, so this line replaces the second zero and brings in the third name.
  text[std::strlen(text)] = '-';
  // With 20 characters or fewer nothing would be cut, and the comparison below would prove
  // nothing.
  ASSERT_GT(std::strlen(first), 20u);
  std::string name = name_of_slot(0);
  EXPECT_EQ(name, std::string(first, 20));
}

TEST_F(parameter_names, BitTablesByParameterNumber) {
  // The bases lie 32 apart, from 4563 to 4787, which gives each list room for one name per bit of
  // a 32-bit word. 4691 also serves as the answer for parameters without a list of their own, so
  // the lookup has no failure value.
  struct row {
    int16_t number;
    int16_t base;
  };
  const row rows[] = {
      {1, 4563},   {15, 4563},  {176, 4563}, {462, 4563},  // axis SWITCHES
      {57, 4595},  {209, 4627}, {278, 4659}, {315, 4723}, {734, 4755}, {737, 4787},
      {266, 4691}, {271, 4691}, {382, 4691}, {490, 4691},  // the second switch words
      {2, 4691},                                            // any other parameter
  };
  for (const row& r : rows) EXPECT_EQ(parameter_bit_name_base(r.number), r.base) << r.number;
  struct bit_row {
    int16_t number, bit;
    const char* name;
  };
  const bit_row bits[] = {
      {43, 3, "DISABLED"},         {278, 11, "ZELK VECTOR DRIVE"}, {278, 14, "SPIN MOTOR OTEMP NC"},
      {734, 13, "REGEN. OVERHEAT"}, {734, 18, "SPARE"},             {737, 2, "EXTENDED MEMORY"},
      {315, 15, "FIFTH  AXIS"},    {266, 9, "TEMP SENSOR"},        {57, 31, "DOOR STOP SPINDLE"},
  };
  for (const bit_row& b : bits) EXPECT_STREQ(get_parameter_bit_name(b.number, b.bit), b.name) << b.number;
  // The bits the Part leaves unnamed have terse names of their own.
  for (int16_t bit : {24, 25}) EXPECT_STRNE(get_parameter_bit_name(278, bit), "");
  EXPECT_STRNE(get_parameter_bit_name(315, 23), "");
}

TEST_F(parameter_names, GroupsInTabOrderWithTheirTitles) {
  const char* titles[] = {"COMMON", "SOFTWARE    ", "INPUT INVERT", " SYSTEM ", " AXIS", "COMPENSATION", "DGNOS"};
  // AXIS and COMPENSATION have no lines of their own because theirs hang under the axis tabs. Code
  // that walks the groups must therefore look at the tab count as well as at line_count.
  const int16_t lines[] = {12, 4, 2, 10, 0, 0, 0};
  for (int16_t g = 0; g < parameter_group_count; ++g) {
    EXPECT_STREQ(get_parameter_group_title(parameter_groups[g].title_id), titles[g]) << g;
    EXPECT_EQ(parameter_groups[g].line_count, lines[g]) << g;
  }
  EXPECT_EQ(parameter_groups[4].axis_tab_count, 10);
  EXPECT_EQ(parameter_groups[5].axis_tab_count, 6);
  EXPECT_NE(parameter_groups[6].lines, nullptr);  // DGNOS: a marker, no lines
  EXPECT_STREQ(get_parameter_group_title(12), " Sp ");
  EXPECT_STREQ(get_parameter_group_title(16), " TT ");
  EXPECT_STREQ(get_parameter_group_title(20), " SS ");
  // An id without a title gives a null pointer and not an empty text, so the result has to be
  // checked before it is used as a string. The valid ids are not one unbroken run: 16 and 20 have
  // titles, 17 has none.
  EXPECT_EQ(get_parameter_group_title(17), nullptr);
  EXPECT_EQ(get_parameter_group_title(0), nullptr);
}

TEST_F(parameter_names, LinesHoldSlotPlusOneOfTheirParameters) {
  // Entries are stored one higher than the slot so that 0 can mean an empty place. Parameter 278
  // in slot 545 is stored as 546, and the 1 is taken off again before the number table is read.
  auto number_at = [](const parameter_line_rec& line, int i) {
    return line.entries[i] ? parameter_numbers[size_t(line.entries[i] - 1)] : 0;
  };
  const parameter_line_rec* common = parameter_groups[0].lines;
  EXPECT_EQ(parameter_line_kind(common[4]), LINE_BITS_LOW);
  EXPECT_EQ(parameter_line_kind(common[5]), LINE_BITS_HIGH);
  EXPECT_EQ(number_at(common[5], 0), 278);
  EXPECT_EQ(parameter_line_axis(common[10]), 10);
  EXPECT_EQ(number_at(common[10], 0), 738);
  EXPECT_EQ(number_at(common[10], 18), 809);
  // Place 19 is empty on this line but holds 829 on the next one, so the number of filled places
  // differs from line to line.
  EXPECT_EQ(number_at(common[10], 19), 0);
  EXPECT_EQ(number_at(common[11], 19), 829);
  const parameter_line_rec* system = parameter_groups[3].lines;
  EXPECT_EQ(system[2].title, 328);
  EXPECT_EQ(number_at(system[3], 7), 710);
  // AXIS, tab Z: bits of SWITCHES and SPARE 2, then kinds 1-16, 17-26 29 30 31, 32-43.
  const parameter_group_rec& z = parameter_groups[4].axis_tabs[2];
  EXPECT_EQ(z.title_id, 9);
  EXPECT_EQ(z.lines[0].title, 347);
  EXPECT_EQ(z.lines[6].title, 351);
  EXPECT_EQ(number_at(z.lines[0], 0), 29);
  EXPECT_EQ(number_at(z.lines[2], 0), 268);
  EXPECT_EQ(number_at(z.lines[4], 0), 30);    // Z P GAIN
  // The line starts with kind 17, so place 8 is kind 25, which on Z is number 64. Place 9 is kind
  // 26, and place 10 goes on with kind 29, so a place cannot be turned into a kind by adding 17
  // all the way along.
  EXPECT_EQ(number_at(z.lines[5], 8), 64);    // Z TOOL CHANGE OFFSET
  EXPECT_EQ(number_at(z.lines[5], 10), 274);  // kind 29 after kind 26
  EXPECT_EQ(number_at(z.lines[6], 11), 764);  // Z AIR BRAKE ON DELAY, kind 43
  EXPECT_EQ(number_at(z.lines[6], 12), 0);
  EXPECT_EQ(parameter_groups[4].axis_tabs[9].lines[0].title, 470);
  EXPECT_STREQ(get_label_text(z.lines[0].title), "Z  BIT SW A ");
  EXPECT_STREQ(get_label_text(455), "U BIT SWTCHA");
  EXPECT_STREQ(get_label_text(474), "TT PARAMETRC");
  // COMPENSATION: one lead-screw line per axis X Y Z A B V.
  const int16_t axes[] = {0, 1, 2, 3, 4, 7};
  for (int t = 0; t < 6; ++t) {
    const parameter_line_rec& line = parameter_groups[5].axis_tabs[t].lines[0];
    EXPECT_EQ(parameter_line_kind(line), LINE_LEAD_SCREW);
    EXPECT_EQ(parameter_line_axis(line), axes[t]);
  }
}

// The cursor of a group and the cursor of an axis tab are separate words, so one of each is moved
// to show that the reset reaches both. The last check makes sure that group 4 still points to the
// tab table afterwards.
TEST_F(parameter_names, CursorsReturnToTheFirstLineOnReset) {
  parameter_groups[0].cursor.line = 7;
  parameter_axis_tabs[3].cursor.column = 5;
  reset_parameter_group_words();
  EXPECT_EQ(parameter_groups[0].cursor.line, 0);
  EXPECT_EQ(parameter_axis_tabs[3].cursor.column, 0);
  EXPECT_EQ(parameter_groups[4].axis_tabs, parameter_axis_tabs);
}

// --- LATHE: 829 slots over twelve axes ---

// The LATHE's parameter number of every slot: per-axis parameter k of axis a
// (X Y Z A B C U V W Sp Tt Ss) at slot 12k + a, the common parameters from
// slot 552 in slot order.
constexpr int16_t lathe_axis_numbers[46][12] = {
    {1, 15, 29, 43, 151, 498, 354, 390, 426, 176, 462, 534},
    {2, 16, 30, 44, 152, 499, 355, 391, 427, 177, 463, 535},
    {3, 17, 31, 45, 153, 500, 356, 392, 428, 178, 464, 536},
    {4, 18, 32, 46, 154, 501, 357, 393, 429, 179, 465, 537},
    {5, 19, 33, 47, 155, 502, 358, 394, 430, 180, 466, 538},
    {6, 20, 34, 48, 156, 503, 359, 395, 431, 181, 467, 539},
    {7, 21, 35, 49, 157, 504, 360, 396, 432, 182, 468, 540},
    {8, 22, 36, 50, 158, 505, 361, 397, 433, 183, 469, 541},
    {9, 23, 37, 51, 159, 506, 362, 398, 434, 184, 470, 542},
    {10, 24, 38, 52, 160, 507, 363, 399, 435, 185, 471, 543},
    {11, 25, 39, 53, 161, 508, 364, 400, 436, 186, 472, 544},
    {12, 26, 40, 54, 162, 509, 365, 401, 437, 187, 473, 545},
    {13, 27, 41, 55, 163, 510, 366, 402, 438, 188, 474, 546},
    {14, 28, 42, 56, 164, 511, 367, 403, 439, 189, 475, 547},
    {101, 102, 103, 104, 165, 512, 368, 404, 440, 190, 476, 548},
    {105, 106, 107, 108, 166, 513, 369, 405, 441, 191, 477, 549},
    {109, 110, 111, 112, 167, 514, 370, 406, 442, 192, 478, 550},
    {113, 114, 115, 116, 168, 515, 371, 407, 443, 193, 479, 551},
    {121, 122, 123, 124, 169, 516, 372, 408, 444, 194, 480, 552},
    {125, 126, 127, 128, 170, 517, 373, 409, 445, 195, 481, 553},
    {134, 135, 136, 137, 171, 518, 374, 410, 446, 196, 482, 554},
    {138, 139, 140, 141, 172, 519, 375, 411, 447, 197, 483, 555},
    {145, 146, 147, 148, 173, 520, 376, 412, 448, 198, 484, 556},
    {201, 132, 133, 205, 174, 521, 377, 413, 449, 199, 485, 557},
    {202, 203, 204, 69, 175, 522, 378, 414, 450, 200, 486, 558},
    {210, 211, 64, 212, 213, 523, 379, 415, 451, 214, 487, 559},
    {229, 230, 231, 232, 233, 524, 380, 416, 452, 234, 488, 560},
    {260, 261, 262, 263, 264, 525, 381, 417, 453, 265, 489, 561},
    {266, 267, 268, 269, 270, 526, 382, 418, 454, 271, 490, 562},
    {272, 273, 274, 275, 276, 527, 383, 419, 455, 277, 491, 563},
    {279, 280, 281, 282, 283, 528, 384, 420, 456, 284, 492, 564},
    {285, 286, 287, 288, 289, 529, 385, 421, 457, 290, 493, 565},
    {327, 328, 329, 330, 331, 530, 386, 422, 458, 332, 494, 566},
    {333, 334, 335, 336, 337, 531, 387, 423, 459, 338, 495, 567},
    {339, 340, 341, 342, 343, 532, 388, 424, 460, 344, 496, 568},
    {345, 346, 347, 348, 349, 533, 389, 425, 461, 350, 497, 569},
    {588, 589, 590, 591, 592, 593, 594, 595, 596, 597, 598, 599},
    {620, 621, 622, 623, 624, 630, 626, 627, 628, 625, 629, 631},
    {632, 633, 634, 635, 636, 637, 638, 639, 640, 641, 642, 643},
    {644, 645, 646, 647, 648, 649, 650, 651, 652, 653, 654, 655},
    {656, 657, 658, 659, 660, 661, 662, 663, 664, 665, 666, 667},
    {668, 669, 670, 671, 672, 673, 674, 675, 676, 677, 678, 679},
    {680, 681, 682, 683, 684, 685, 686, 687, 688, 689, 690, 691},
    {762, 763, 764, 765, 766, 767, 768, 769, 770, 771, 772, 773},
    {774, 775, 776, 777, 778, 779, 780, 781, 782, 783, 784, 785},
    {786, 787, 788, 789, 790, 791, 792, 793, 794, 795, 796, 797},
};
// Entry i belongs to slot 552 + i, so the 277 entries end at slot 828. The order is numeric with
// gaps except for 278, which stands between 247 and 248: it is entry 85 and thus slot 637. Keep
// that place when editing, since the slots of all later entries depend on it.
constexpr int16_t lathe_common_numbers[277] = {
    57, 58, 59, 60, 61, 62, 63, 65, 66, 67, 68, 70, 71, 72, 73, 74,
    75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 88, 89, 90,
    91, 92, 93, 94, 95, 96, 97, 98, 99, 100, 117, 118, 119, 120, 129, 130,
    131, 142, 143, 144, 149, 150, 206, 207, 208, 209, 215, 216, 217, 218, 219, 220,
    221, 222, 223, 224, 225, 226, 227, 228, 235, 236, 237, 238, 239, 240, 241, 242,
    243, 244, 245, 246, 247, 278, 248, 249, 250, 251, 252, 253, 254, 255, 256, 257,
    258, 259, 291, 292, 293, 294, 295, 296, 297, 298, 299, 300, 301, 302, 303, 304,
    305, 306, 307, 308, 309, 310, 311, 312, 313, 314, 315, 316, 317, 318, 319, 320,
    321, 322, 323, 324, 325, 326, 351, 352, 353, 570, 571, 572, 573, 574, 575, 576,
    577, 578, 579, 580, 581, 582, 583, 584, 585, 586, 587, 600, 601, 602, 603, 604,
    605, 606, 607, 608, 609, 610, 611, 612, 613, 614, 615, 616, 617, 618, 619, 692,
    693, 694, 695, 696, 697, 698, 699, 700, 701, 702, 703, 704, 705, 706, 707, 708,
    709, 710, 711, 712, 713, 714, 715, 716, 717, 718, 719, 720, 721, 722, 723, 724,
    725, 726, 727, 728, 729, 730, 731, 732, 733, 734, 735, 736, 737, 738, 739, 740,
    741, 742, 743, 744, 745, 746, 747, 748, 749, 750, 751, 752, 753, 754, 755, 756,
    757, 758, 759, 760, 761, 798, 799, 800, 801, 802, 803, 804, 805, 806, 807, 808,
    809, 810, 811, 812, 813, 814, 815, 816, 817, 818, 819, 820, 821, 822, 823, 824,
    825, 826, 827, 828, 829,
};

// The counterpart for the LATHE, skipped in SetUp on a MILL for the same reason. Its names are
// padded with blanks, so most comparisons go through trimmed, while the cases about field width
// use the raw text.
struct lathe_parameter_names : exec_core_test {
  void SetUp() override {
    exec_core_test::SetUp();
    if constexpr (is_mill) GTEST_SKIP() << "LATHE tables";
    install_english();
  }
  static std::string name_of_slot(int16_t slot) {
    char out[parameter_name_size + 8];
    std::memset(out, 'x', sizeof out);
    EXPECT_EQ(get_parameter_name(out, slot), 0);
    return out;
  }
  // The name without the blanks that pad it to its field.
  static std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    // Only blanks at the end are removed. Those inside a name, such as the two in "SP ROTATION
    // INTRVL", are part of the text and must still match.
    return s;
  }
};

// First compares each slot with the tables above, then counts how often each number occurs. 46
// kinds x 12 axes are 552 slots and 277 common ones make 829, so with the numbers 1 to 829 each
// seen once, slots and numbers pair off exactly.
TEST_F(lathe_parameter_names, EverySlotHasItsNumberAndEveryNumberOneSlot) {
  for (int k = 0; k < 46; ++k)
    for (int a = 0; a < 12; ++a) EXPECT_EQ(parameter_numbers[size_t(12 * k + a)], lathe_axis_numbers[k][a]) << k << " " << a;
  for (int i = 0; i < 277; ++i) EXPECT_EQ(parameter_numbers[size_t(552 + i)], lathe_common_numbers[i]) << 552 + i;
  int seen[831] = {};
  for (int16_t n : parameter_numbers) {
    // The bounds are asserted before the number is used as an index, so a bad table entry ends the
    // case instead of writing outside seen.
    ASSERT_GE(n, 1);
    ASSERT_LE(n, 829);
    ++seen[n];
  }
  for (int n = 1; n <= 829; ++n) EXPECT_EQ(seen[n], 1) << n;
  EXPECT_EQ(parameter_slot(829), 828);
  EXPECT_EQ(parameter_slot(830), -1);
  EXPECT_EQ(parameter_slot(0), -1);
  // The parameter text reader's search: per-axis kind 1, common kind 2.
  struct kind_row {
    // The rows sit on the borders: 534 is slot 11, the last of kind 0; 797 is 45 x 12 + 11 = 551,
    // the last per-axis slot; 57 is 552, the first common one. An unknown number gives slot -1
    // with kind 0.
    int16_t number, slot, kind;
  } kinds[] = {{534, 11, 1}, {797, 551, 1}, {57, 552, 2}, {829, 828, 2}, {830, -1, 0}};
  for (auto k : kinds) {
    // Preset to a value the search does not return, so the check shows that the kind is written
    // even when the number is not found.
    int16_t kind = -5;
    EXPECT_EQ(find_parameter_slot(k.number, &kind), k.slot) << k.number;
    EXPECT_EQ(kind, k.kind) << k.number;
  }
}

TEST_F(lathe_parameter_names, SlotsNumbersAndNames) {
  struct row {
    int16_t slot, number;
    const char* name;
  };
  // With twelve columns the same parameters move: number 64 is axis 2 of kind 25, so its slot is
  // 25 x 12 + 2 = 302, where the MILL has 252. Slots must not be carried over between the two
  // machines; numbers can be looked up on either.
  const row rows[] = {
      {0, 1, "SWITCHES"},          {9, 176, "SWITCHES"},           {11, 534, "SWITCHES"},
      {302, 64, "TOOL CHANGE OFFSET"}, {291, 69, "AIR BRAKE DELAY"}, {637, 278, "COMMON SWITCH 3"},
      {638, 248, "CHUCK UNCLAMP RPM"}, {559, 65, "NUMBER OF TOOLS"}, {552, 57, "COMMON SWITCH 1"},
      {12 * 37, 620, ""},          {12 * 38 + 5, 637, "AXIS TELDO CHANNEL"},
      {parameter_slot(298), 298, "Y AX RTAP BACKLASH"}, {parameter_slot(749), 749, "SPARE PARAMETER"},
      {parameter_slot(818), 818, "SP ROTATION  INTRVL"}, {828, 829, "SPARE PARAMETER"},
  };
  for (const row& r : rows) {
    EXPECT_EQ(parameter_numbers[size_t(r.slot)], r.number) << r.slot;
    EXPECT_EQ(trimmed(name_of_slot(r.slot)), r.name) << r.slot;
  }
  // Names are stored padded to 19 characters; a blank name is blanks only.
  EXPECT_EQ(name_of_slot(302), "TOOL CHANGE OFFSET ");
  // A slot inside the table without a name gives 19 blanks, while a slot outside gives a text of
  // length 0. A test for an empty string finds only the second.
  EXPECT_EQ(name_of_slot(12 * 37), std::string(19, ' '));
  EXPECT_EQ(name_of_slot(829), "");
  EXPECT_EQ(name_of_slot(-1), "");
}

// Two columns carry spindle names here. In column 9 they depend on the drive bit, as slot 57 shows
// by changing from the ratio to "SLIP GAIN"; in column 11 they are used with or without it. Column
// 5, the spindle column on the MILL, is an ordinary axis here, and slot 53 keeps its axis name
// even with the drive bit on.
TEST_F(lathe_parameter_names, SpindleColumnsTakeTheDriveNames) {
  struct row {
    int16_t slot;
    bool digital_drive;
    const char* name;
  };
  const row rows[] = {
      {4 * 12 + 9, false, "RATIO (STEPS/UNIT)"},  {4 * 12 + 9, true, "SLIP GAIN"},      // Sp
      {4 * 12 + 11, false, "SLIP GAIN"},          {4 * 12 + 11, true, "SLIP GAIN"},     // Ss: always
      {27 * 12 + 11, false, ""},                  {25 * 12 + 11, false, "D:Y CURRENT RATIO%"},
      {4 * 12 + 5, true, "RATIO (STEPS/UNIT)"},   {637, true, "COMMON SWITCH 3"},
  };
  for (const row& r : rows) {
    parameter(278, r.digital_drive ? CS3_DIGITAL_SPINDLE_DRIVE : 0);
    EXPECT_EQ(trimmed(name_of_slot(r.slot)), r.name) << r.slot << " " << r.digital_drive;
  }
}

// The lists again lie 32 apart, but from 4262 to 4486, so the bases differ from the MILL's for
// every parameter. 4390 is the fallback, and it serves 829 just as it does 2.
TEST_F(lathe_parameter_names, BitListsByParameterNumber) {
  struct row {
    int16_t number;
    int16_t base;
  };
  const row rows[] = {
      {1, 4262},   {15, 4262},  {176, 4262}, {462, 4262}, {498, 4262}, {534, 4262},  // axis SWITCHES
      {57, 4294},  {209, 4326}, {278, 4358}, {315, 4422}, {734, 4454}, {737, 4486},
      {266, 4390}, {2, 4390},   {829, 4390},                                           // any other
  };
  for (const row& r : rows) EXPECT_EQ(parameter_bit_name_base(r.number), r.base) << r.number;
  struct bit_row {
    int16_t number, bit;
    const char* name;
  };
  const bit_row bits[] = {
      {57, 22, "ENABLE MACRO"},       {315, 31, "MORVENTIC PROG SYS"}, {278, 28, "DIVAD ENABLE"},
      {534, 19, "DIAMETER PRG"},      {498, 29, "ROTARY AXIS"},        {209, 0, "LATHE T.C."},
      {315, 12, "MANUAL JOG"},        {734, 0, "TOOL TURRET UNLOCKD"}, {737, 7, "WORKLIGHT VIA GWELP"},
      {266, 11, "AMP  DECODE"},       {266, 31, "UNUSED"},             {737, 31, "SPARE"},
  };
  // Trimmed because the stored bit names are padded too; their widths are checked separately
  // below.
  for (const bit_row& b : bits)
    EXPECT_EQ(trimmed(get_parameter_bit_name(b.number, b.bit)), b.name) << b.number << ":" << b.bit;
  // Axis-switch bits and the bits of any other parameter are 12 characters wide, the rest 19.
  EXPECT_EQ(std::strlen(get_parameter_bit_name(1, 0)), 12u);
  EXPECT_EQ(std::strlen(get_parameter_bit_name(2, 0)), 12u);
  EXPECT_EQ(std::strlen(get_parameter_bit_name(57, 0)), 19u);
}

// Here the tab index and the axis number agree for both groups, unlike on the MILL, where the
// sixth compensation tab is axis 7.
TEST_F(lathe_parameter_names, AxisTabsFollowTheTwelveAxesAndCompensationTheSixTables) {
  const char* titles[] = {" X ", " Y ", " Z ", " A ", " B ", " C ", " U ", " V ", " W ", " Sp ", " TT ", " SS "};
  for (int16_t t = 0; t < parameter_axis_tab_count; ++t) {
    const parameter_group_rec& tab = parameter_groups[4].axis_tabs[t];
    EXPECT_STREQ(get_parameter_group_title(tab.title_id), titles[t]) << t;
    EXPECT_EQ(parameter_line_axis(tab.lines[0]), t);
    // The first entry of a tab's first line is that axis's SWITCHES, kind 0. Tab 9 must give 176
    // and tab 11 must give 534, once the stored 1 has been taken off the entry.
    EXPECT_EQ(parameter_numbers[size_t(tab.lines[0].entries[0] - 1)], lathe_axis_numbers[0][t]) << t;
  }
  EXPECT_EQ(parameter_groups[4].axis_tab_count, 12);
  // A line stores only a label id as its title, so the text is fetched through get_label_text. The
  // blanks at the end belong to the label and are compared as well.
  EXPECT_STREQ(get_label_text(parameter_groups[4].axis_tabs[5].lines[0].title), "C  BIT SW A ");
  EXPECT_STREQ(get_label_text(parameter_groups[4].axis_tabs[11].lines[6].title), "Ss PARAM  C ");
  EXPECT_STREQ(get_label_text(parameter_groups[0].lines[0].title), "COMMON SW 1 ");
  EXPECT_STREQ(get_label_text(parameter_groups[0].lines[2].title), "COMMON SW 2 ");
  for (int16_t t = 0; t < compensation_axis_tab_count; ++t) {
    const parameter_group_rec& tab = parameter_groups[5].axis_tabs[t];
    EXPECT_EQ(parameter_line_kind(tab.lines[0]), LINE_LEAD_SCREW);
    EXPECT_EQ(parameter_line_axis(tab.lines[0]), t);
  }
  // The sixth table is C on this machine, where the MILL has V.
  EXPECT_STREQ(get_parameter_group_title(parameter_groups[5].axis_tabs[5].title_id), " C ");
}

}  // namespace
