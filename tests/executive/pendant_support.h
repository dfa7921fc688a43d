// A test pendant for the page, jogging and offset tests: device 1 enabled on
// the keypad port, status frames with the status flag clear, every frame the
// control sends acknowledged at once and rendered as a readable line.
#pragma once
#include <string>
#include <vector>

#include "exec_core_fixture.h"
#include "executive/controller_registers.h"
#include "executive/devices/keypad_link.h"
#include "executive/machine_parameters.h"
#include "executive/remote_jog.h"
#include "executive/units.h"
#include "keypad_link_support.h"

namespace pendant_test {

using frames = std::vector<std::string>;

// "START", "CLEAR", or "y,x fFONT[ a2]: TEXT" with plain runs in quotes, inverted
// runs in brackets and marks below 0x20 as \xNN.
inline std::string render(const keypad_test::bytes& b) {
  if (b.size() < 6) return "?";
  if (b[2] == 0x91) return "START";
  if (b[2] == 0x96) return "CLEAR";
  if (b[2] != 0x93 || b.size() < 11) return "cmd " + std::to_string(b[2]);
  std::string out = std::to_string(b[4]) + "," + std::to_string(b[6]) + " f" + std::to_string(b[8]);
  if (b[9] != 1) out += " a" + std::to_string(b[9]);
  out += ": ";
  int state = 0;  // 0 none, 1 plain, 2 inverted
  for (size_t i = 0; i < b[7] && 11 + i < b.size(); ++i) {
    const uint8_t c = b[11 + i];
    const int kind = (c & 0x80) ? 2 : 1;
    if (kind != state) {
      if (state) out += state == 1 ? "'" : "]";
      out += kind == 1 ? "'" : "[";
      state = kind;
    }
    const uint8_t ch = c & 0x7F;
    if (ch < 0x20) {
      static const char hex[] = "0123456789ABCDEF";
      out += std::string("\\x") + hex[ch >> 4] + hex[ch & 15];
    } else {
      out += char(ch);
    }
  }
  if (state) out += state == 1 ? "'" : "]";
  return out;
}

struct pendant_fixture : exec_core_test {
  void SetUp() override {
    exec_core_test::SetUp();
    keypad_test::framed_link();
    set_pendant_enable_status(0);
    status(0, 0, 20, 0);
  }
  // A status frame from the pendant (flag clear unless given).
  static void status(int8_t delta, uint8_t selector, uint8_t shuttle, uint16_t buttons, uint8_t flag = 0) {
    keypad_test::bytes in = {0xFD, 0x81, 0x72};
    for (uint8_t b : {uint8_t(delta), selector, uint8_t(flag | shuttle), uint8_t(buttons >> 8), uint8_t(buttons)}) {
      if (b >= 0xF0) {
        in.push_back(0xFC);
        b &= 0x7F;
      }
      in.push_back(b);
    }
    in.push_back(0xFD);
    keypad_test::decode(in);
  }
  // Service passes of device 1, each frame acknowledged; the frames sent.
  static frames run_passes(int passes) {
    frames out;
    for (int i = 0; i < passes; ++i) {
      service_remote_jog_handle();
      const keypad_test::bytes sent = keypad_test::sent_bytes();
      if (sent.empty()) continue;
      out.push_back(render(sent));
      keypad_test::decode({0xFD, 0x81, 0x01, 0xFD});
    }
    return out;
  }
  // The axis stands at counts (both measured positions), 1000 counts a unit.
  static void axis_at(int16_t axis, int32_t counts) {
    set_axis_parameter(KIND_RATIO, axis, 1000);
    axis_unit_scale[axis] = 1000;
    axis_position_regs[axis][0].store(counts);
    axis_position_regs[axis][1].store(counts);
  }
  // Only the first n axes are in use.
  static void only_axes(int n) {
    for (int16_t axis = 0; axis < config_axis_count; ++axis)
      set_axis_parameter(KIND_SWITCHES, axis, axis < n ? 0 : SW_DISABLED);
  }
};

}  // namespace pendant_test
