// Helpers of the type II stock-removal tests: move lists compared row by
// row (units 0.0001 in, X on the radius; kNone where the block has no word
// for the axis), the alarm records with their tags, and the test program
// around a cycle block and its profile.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "pq_cycle_support.h"

namespace type2_test {

using M = xz_move;
constexpr int16_t R = 0, F = 1;

inline std::string describe(const std::vector<motion_block_rec>& got) {
  std::string out;
  for (const motion_block_rec& r : got) {
    const M m = as_move(r);
    out += (m.code == 0 ? "R " : m.code == 1 ? "F " : "A ") + (m.x == kNone ? std::string("-") : std::to_string(m.x)) +
           " " + (m.z == kNone ? std::string("-") : std::to_string(m.z)) + " l" + std::to_string(r.letter) + "\n";
  }
  return out;
}

inline void expect_list(const std::vector<motion_block_rec>& got, const std::vector<M>& want) {
  SCOPED_TRACE(describe(got));
  ASSERT_GE(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    const M m = as_move(got[i]);
    EXPECT_EQ(m.code, want[i].code);
    EXPECT_EQ(m.x, want[i].x);
    EXPECT_EQ(m.z, want[i].z);
  }
}

// The alarm records of the log: the alarm with the tag in its letter (0 none).
inline std::vector<std::pair<int16_t, int16_t>> tagged_alarms(const std::vector<motion_block_rec>& log) {
  std::vector<std::pair<int16_t, int16_t>> out;
  for (const motion_block_rec& r : log)
    if (r.code < 0) out.emplace_back(int16_t(r.code > -100 ? 300 - r.code : -r.code), r.letter);
  return out;
}
using tagged = std::vector<std::pair<int16_t, int16_t>>;

inline std::string program(const std::string& cycle, const std::string& profile, int number = 1) {
  return "%\nO000" + std::to_string(10 + number) + "\nN1 G98 G00 X3. Z0.1\nN2 " + cycle + "\n" + profile + "N30 G00 X4. Z1.\nN40 M30\n%\n";
}

}  // namespace type2_test

using namespace type2_test;
