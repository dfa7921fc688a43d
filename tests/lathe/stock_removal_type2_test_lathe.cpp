// G71 type II stock removal run as whole programs: the reading's markers and
// refusals, and the moves of the roughing engine worked by hand (units of the
// move lists: 0.0001 in, X on the radius; kNone where the block has no word
// for the axis).
#include <gtest/gtest.h>

#include "pq_cycle_support.h"

#include "interpreter/read_ahead.h"
#include "lathe/interpreter/stock_removal_type2.h"

namespace {

using M = xz_move;
constexpr int16_t R = 0, F = 1;

std::string describe(const std::vector<motion_block_rec>& got) {
  std::string out;
  for (const motion_block_rec& r : got) {
    const M m = as_move(r);
    out += (m.code == 0 ? "R " : m.code == 1 ? "F " : "A ") + (m.x == kNone ? std::string("-") : std::to_string(m.x)) +
           " " + (m.z == kNone ? std::string("-") : std::to_string(m.z)) + " l" + std::to_string(r.letter) + "\n";
  }
  return out;
}

}  // namespace

TEST_F(pq_cycle_test, Type2Explore) {
  run_text(
      "%\nO00001\nN1 G98 G00 X3. Z0.1\nN2 G71 P10 Q20 D0.25 F10.\n"
      "N10 G00 X1. Z0.1\nN11 G01 Z-0.5\nN12 X2. Z-1.\nN13 X1.5 Z-1.5\nN14 Z-2.\nN20 X2.8 Z-2.2\n"
      "N30 G00 X4. Z1.\nN40 M30\n%\n");
  std::printf("%s", describe(log).c_str());
  for (auto a : alarms()) std::printf("alarm %d\n", a);
}
