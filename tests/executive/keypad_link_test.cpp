// The keyboard-interface link: the start-up probe against boards of several
// versions, the receive decoder fed byte streams, the board's handle frames,
// the poll, the keypad signal and the status lamps.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "../support/ticker.h"
#include "emulator/host.h"
#include "emulator/hw_hooks.h"
#include "exec_core_fixture.h"
#include "executive/controller_registers.h"
#include "executive/devices/beacon.h"
#include "executive/devices/keypad_link.h"
#include "keypad_link_support.h"
#include "executive/discrete_io.h"
#include "executive/io_numbers.h"
#include "executive/remote_jog.h"
#include "executive/switch_bits.h"
#include "screen/status_bar.h"

namespace {

using keypad_test::bytes;
using keypad_test::decode;
using keypad_test::framed_link;
using keypad_test::sent_bytes;

// Tests the keypad link from start-up to lamps against an emulated board whose presence and
// version answers are set through two globals. start_keypad_link probes the board and picks mode
// 1, where bytes are keys, or mode 2, where keys, handle data and lamps travel in frames. Tests of
// the later stages skip the probe and set the mode directly or through framed_link. Received bytes
// go through decode, and sent bytes are compared after sent_bytes has taken them off the port, so
// an earlier call affects what the next one sees. Start-up and queries wait on the tick count and
// need a ticker alive during the call.
struct keypad_link : exec_core_test {
  void SetUp() override {
    exec_core_test::SetUp();
    install_english();
    keypad_board_presence_hw = 254;
    keypad_board_version_hw = 90;
    restart_requested.store(0);
  }
  void TearDown() override {
    keypad_board_presence_hw = 254;
    keypad_board_version_hw = 90;
    restart_requested.store(0);
    // A start-up that ended for a restart marks the CNC thread as ended; the
    // next test's emulation pass would otherwise start a real CNC thread.
    cnc_thread_ended.store(0);
    // Drops keys and board answers still queued, which the next test's probe could otherwise meet.
    clear_key_queue();
  }
  static bool alarm_listed(int16_t n) {
    for (int16_t i = 0; i < alarm_count; ++i)
      if (alarm_list[i] == n) return true;
    return false;
  }
};

// --- start-up ---

struct startup_case {
  int16_t version;
  int16_t mode;
  // 1 when the board also sends the jog handle over the link; bit 0x8 of the controller's jog test
  // word must then be set.
  int16_t over_link;
  int32_t baud;
  const char* message;
};

// Version 104 gives plain bytes at 38400 baud. Version 34 gives frames but stays at 9600 without
// the handle, while 38 and 90 give frames at 38400 with it.
TEST_F(keypad_link, StartUpSetsTheModeByTheBoardVersion) {
  const startup_case cases[] = {
      {90, 2, 1, 38400, "IN GWELP-2 MODE"},  // the host emulation's board
      {104, 1, 0, 38400, ""},
      {34, 2, 0, 9600, "IN GWELP-2 MODE"},
      {38, 2, 1, 38400, "IN GWELP-2 MODE"},
  };
  for (const startup_case& c : cases) {
    // Wipes what the previous version's start-up left. The language has to be installed again
    // afterwards, before messages are compared.
    reset_control_ram();
    install_english();
    show_message("", 0);
    keypad_board_version_hw = c.version;
    {
      // The ticker lives just for this block, so the checks below read values that no longer
      // change with the ticks.
      ticker running;
      start_keypad_link();
    }
    EXPECT_EQ(keypad_link_mode, c.mode) << c.version;
    EXPECT_EQ(keypad_board_version, c.version);
    EXPECT_EQ(handle_over_link, c.over_link) << c.version;
    EXPECT_EQ(keypad_port_settings.baud, c.baud) << c.version;
    EXPECT_STREQ(message_line_text, c.message) << c.version;
    EXPECT_EQ(keypad_switches_valid, -1);
    EXPECT_EQ(keypad_link_devices[0], 2);
    // Device 1 is linked in framed mode only.
    EXPECT_EQ(keypad_link_devices[1], c.mode == 2 ? 2 : 0) << c.version;
    EXPECT_EQ(controller_jog_test_word.load() & 0x8, c.over_link ? 0x8 : 0) << c.version;
  }
}

TEST_F(keypad_link, EmulatedBoardLinksDeviceOneAtFullSpeed) {
  {
    ticker running;
    start_keypad_link();
  }
  EXPECT_EQ(keypad_link_mode, 2);
  EXPECT_EQ(pendant_devices[1].disabled, 1);  // nothing enables it on the host
  EXPECT_EQ(link_channels[2].device, 1);
  EXPECT_EQ(link_channels[3].device, 0);
  EXPECT_EQ(keypad_port_settings.port, 0);
  EXPECT_EQ(keypad_port_settings.parity, 16);
  EXPECT_EQ(keypad_port_settings.data_bits, 3);
  EXPECT_EQ(keypad_port_settings.stop_bits, 7);
  // presence, version, framed traffic, then the change to 38400 baud
  const bytes expected = {246, 245, 251, 0xFD, 0x21, 0x83, 0x26, 0xFD};
  // The three queries go out as plain bytes, as the mode is not settled until the board has
  // answered. The speed change then travels as a frame between two 0xFD bytes.
  EXPECT_EQ(sent_bytes(), expected);
}

TEST_F(keypad_link, DisableJogTestSwitchSetsTheBitWithoutHandleFrames) {
  parameter(209, CS2_DISABLE_JOG_TEST);
  // Version 34 has no handle over the link, so the bit can only come from the switch in parameter
  // 209. The word goes from 0x3 to 0x3 | 0x8 = 0xB.
  keypad_board_version_hw = 34;
  controller_jog_test_word.store(0x3);
  {
    ticker running;
    start_keypad_link();
  }
  EXPECT_EQ(controller_jog_test_word.load(), 0xB);  // other bits kept
}

struct stopped_case {
  // In presence and version alike, -1 makes the emulated board leave the query unanswered.
  int16_t presence;
  int16_t version;
  const char* message;
  bool alarm;
};

// A stopped start-up goes no further; it still ends for a restart.
TEST_F(keypad_link, RefusedBoardStopsTheStartUp) {
  // The refused versions lie next to accepted ones: 33 is just below 34, and 100 is refused
  // although 90 and 104 are taken. A wrong version gives a message without an alarm; silence after
  // the presence answer gives both.
  const stopped_case cases[] = {
      {254, 100, "BAD GWELP VERSION", false},
      {254, 33, "BAD GWELP VERSION", false},
      {254, 128, "BAD GWELP VERSION", false},
      {254, -1, "KEYPAD NOT FOUND!", true},  // no answer to the version query
      {-1, 90, "", false},                    // no board: written on the screen only
  };
  for (const stopped_case& c : cases) {
    reset_control_ram();
    install_english();
    show_message("", 0);
    keypad_board_presence_hw = c.presence;
    keypad_board_version_hw = c.version;
    // Back to zero for each case, or the wait for tick 2000 below would be over at once.
    tick_count.store(0);
    {
      // The probe is over long before tick 2000; the restart then ends the wait.
      ticker running;
      // A refused start-up does not return by itself, so a second thread has to ask for the
      // restart. It is declared after the ticker, which keeps the ticks running while this thread
      // waits for them.
      std::thread restart([] {
        while (tick_count.load() < 2000) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        restart_requested.store(0xFF);
      });
      EXPECT_THROW(start_keypad_link(), cnc_thread_restart) << c.version;
      // The thread must be joined before its object goes out of scope; destroying a joinable
      // std::thread ends the program.
      restart.join();
    }
    EXPECT_STREQ(message_line_text, c.message) << c.version;
    EXPECT_EQ(alarm_listed(ALARM_KEYBOARD_FAILURE), c.alarm) << c.version;
    EXPECT_EQ(keypad_switches_valid, 0);
  }
}

TEST_F(keypad_link, ProbeEndsForARestart) {
  // The request is pending before the start, so the probe's own wait must notice it. Throwing also
  // takes the request back to 0.
  restart_requested.store(0xFF);
  {
    ticker running;
    EXPECT_THROW(start_keypad_link(), cnc_thread_restart);
  }
  EXPECT_EQ(restart_requested.load(), 0);
}

TEST_F(keypad_link, FrameDuringTheFirstTicksMeansFramedBoard) {
  // These bytes look like a frame from a board that is already in framed mode. Start-up takes that
  // as proof, sends no query and so leaves the version at 0 and the speed at 9600.
  for (int16_t k : {0xFD, 0x21, 0xFD}) post_key(k, 0);
  {
    ticker running;
    start_keypad_link();
  }
  EXPECT_EQ(keypad_link_mode, 2);
  EXPECT_EQ(keypad_board_version, 0);
  EXPECT_STREQ(message_line_text, "GWELP2 MODE FOUND");
  EXPECT_EQ(keypad_port_settings.baud, 9600);
  EXPECT_TRUE(sent_bytes().empty());  // no probe
}

// Mended: a key typed during the start-up is not taken for the board's answer.
TEST_F(keypad_link, QueryDropsKeysQueuedBeforeIt) {
  keypad_link_devices[0] = 2;
  post_key('A', 0);
  uint16_t answer;
  {
    ticker running;
    answer = query_keypad(246);
  }
  // 254 is the board's presence answer; 'A' would have come back if the queue had not been emptied
  // first.
  EXPECT_EQ(answer, 254);
}

TEST_F(keypad_link, QueryGivesUpAfterFiveSends) {
  keypad_link_devices[0] = 2;
  keypad_board_version_hw = -1;
  uint16_t answer;
  {
    ticker running;
    answer = query_keypad(245);
  }
  EXPECT_EQ(answer, 0xFFFF);
  // The parentheses matter: bytes(5, 245) is five bytes of 245, one per send, while braces would
  // make two bytes, 5 and 245.
  EXPECT_EQ(sent_bytes(), bytes(5, 245));
}

// --- decoder ---

struct decode_case {
  const char* what;
  bytes in;
  std::vector<int16_t> keys;
};

// A frame is 0xFD, a class, a kind, data and a closing 0xFD. 0xFC announces a byte sent with its
// top bit off, so 0xFC 0x70 stands for 0xF0. Kind 0x24 carries a whole message and gives nothing
// if the message is cut short; kinds 0x22 and 0x23 give their keys without waiting for the closing
// byte.
TEST_F(keypad_link, DecoderTurnsFramesIntoKeys) {
  const decode_case cases[] = {
      {"escaped pair", {0xFD, 0x21, 0x24, 0xFC, 0x70, 0x31, 0xFD}, {0xF0, 0x31}},
      {"pair cut short", {0xFD, 0x21, 0x24, 0xFC, 0x70, 0xFD}, {}},
      {"one-byte message", {0xFD, 0x21, 0x24, 0x35, 0xFD}, {0x35}},
      {"0xF9 brings a second key", {0xFD, 0x21, 0x24, 0xFC, 0x79, 0x41, 0xFD}, {0xF9, 0x41}},
      {"0xF3 takes two bytes, gives one", {0xFD, 0x21, 0x24, 0xFC, 0x73, 0x41, 0xFD}, {0xF3}},
      {"kind 0x22", {0xFD, 0x21, 0x22, 0x41}, {240, 0x41}},
      {"kind 0x23", {0xFD, 0x21, 0x23, 0x42}, {0x42}},
      {"repeated opening", {0xFD, 0xFD, 0xFD, 0x21, 0x23, 0x43}, {0x43}},
      {"escape while idle ignored", {0xFC, 0xFD, 0x21, 0x23, 0x44}, {0x44}},
      {"class only", {0xFD, 0x21, 0xFD}, {}},
      {"no data", {0xFD, 0x21, 0x24, 0xFD}, {}},
      {"control byte drops the frame", {0xFD, 0x21, 0x24, 0xF5, 0x35, 0xFD}, {}},
      {"unknown kind", {0xFD, 0x21, 0x55, 0x35, 0xFD}, {}},
      {"unknown class", {0xFD, 0x40, 0x24, 0x35, 0xFD}, {}},
  };
  for (const decode_case& c : cases) {
    // The link is set up again for each stream, since some of them stop in the middle of a frame.
    framed_link();
    EXPECT_EQ(decode(c.in), c.keys) << c.what;
  }
}

TEST_F(keypad_link, FirstGenerationBytesAreKeys) {
  keypad_link_mode = 1;
  // In mode 1 even 0xFD is an ordinary key; the frame bytes have a meaning in mode 2 only.
  EXPECT_EQ(decode({0x41, 0xFD, 0x21}), (std::vector<int16_t>{0x41, 0xFD, 0x21}));
}

TEST_F(keypad_link, StoppedLinkReadsNothing) {
  framed_link();
  {
    ticker running;
    stop_keypad_link();
  }
  const bytes end = {0xFD, 0x21, 0x24, 0xFC, 0x7A, 0xFD};
  EXPECT_EQ(sent_bytes(), end);
  // This stream gives key 0x42 on a running link, as the decoder table shows, so the empty result
  // is due to the stop.
  EXPECT_TRUE(decode({0xFD, 0x21, 0x23, 0x42}).empty());
}

TEST_F(keypad_link, AcknowledgementEndsTheWait) {
  framed_link();
  end_link_frame(1, 100);
  EXPECT_EQ(link_devices[1].awaiting_ack, 1);
  // A frame of class 0x81 settles the wait of device 1 and yields no key.
  EXPECT_TRUE(decode({0xFD, 0x81, 0x01, 0xFD}).empty());
  EXPECT_EQ(link_devices[1].awaiting_ack, 0);
}

// --- handle frames ---

bytes handle_frame(uint8_t b0, uint8_t axis, uint8_t step, uint8_t b7) {
  // Ten data bytes follow kind 0x72: pulses at 0, axis code at 1, step code at 3 and flags at 7.
  // Arguments go in without escaping, so values the decoder treats as control bytes must not be
  // passed.
  return {0xFD, 0x21, 0x72, b0, axis, 0, step, 0, 0, 0, b7, 0, 0, 0xFD};
}

TEST_F(keypad_link, HandleFrameSpreadsItsPulsesOverTheSlots) {
  framed_link();
  // Pulses are a signed byte counted with reversed sign: 0x81 is -127 and gives +127. Over 50
  // slots that is 2 each with 27 left over, so the first 27 slots get 3.
  decode(handle_frame(0x81, 1, 2, 0x80));  // s = -127: +127 in all
  int32_t sum = 0;
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(handle_pulse_slots[i], i < 27 ? 3 : 2) << i;
    sum += handle_pulse_slots[i];
  }
  EXPECT_EQ(sum, 127);

  for (int32_t& s : handle_pulse_slots) s = 0;
  decode(handle_frame(7, 1, 2, 0x80));
  // With fewer pulses than slots they are spaced out: 50 / 7 = 7, so slots 0, 7 and so on up to 42
  // get -1. The bound of 42 leaves out slot 49, which would be an eighth pulse.
  for (int i = 0; i < 50; ++i) EXPECT_EQ(handle_pulse_slots[i], i % 7 == 0 && i <= 42 ? -1 : 0) << i;
}

TEST_F(keypad_link, HandleFrameSetsAxisAndStepOnlyWhenValid) {
  framed_link();
  decode(handle_frame(0, 3, 3, 0x00));  // bit 7 of b7 clear: ignored
  EXPECT_EQ(get_link_handle_axis(), 0);
  decode(handle_frame(0, 3, 3, 0x80));
  EXPECT_EQ(get_remote_jog_axis(), 'Z');
  EXPECT_EQ(get_remote_jog_step(), 10);
}

TEST_F(keypad_link, SurplusDataIsIgnored) {
  framed_link();
  bytes in = {0xFD, 0x21, 0x72, 5, 2, 0, 4, 0, 0, 0, 0x80, 0, 0};
  // The handle data is complete in the first ten bytes; these 15 more must neither change it nor
  // run past the receive limit of 20 checked below.
  for (int i = 0; i < 15; ++i) in.push_back(0x11);  // 25 data bytes in all
  in.push_back(0xFD);
  decode(in);
  EXPECT_EQ(handle_pulse_slots[0], -1);
  EXPECT_EQ(get_link_handle_axis(), 'Y');
  EXPECT_EQ(get_link_handle_step(), 1);
  EXPECT_LE(link_devices[1].rx_count, 20);
}

TEST_F(keypad_link, HandleFrameDrivesTheWorkLight) {
  if constexpr (is_lathe) GTEST_SKIP() << "the lathe's link leaves the work light alone (remote_jog_test_lathe.cpp)";
  framed_link();
  // With this switch set, bit 0x40 of the flags works the light inverted: clear turns the output
  // on, set turns it off. Bit 7 is clear in both frames, so the light follows even when axis and
  // step are ignored.
  parameter(737, CS5_WORKLIGHT_VIA_GWELP);
  decode(handle_frame(0, 0, 0, 0x00));
  EXPECT_TRUE(read_output(OUTPUT_RED_BEACON));
  decode(handle_frame(0, 0, 0, 0x40));
  EXPECT_FALSE(read_output(OUTPUT_RED_BEACON));
}

TEST_F(keypad_link, HandleStepAndAxisByCode) {
  struct row {
    uint8_t axis, step;
    int16_t letter, size;
  };
  // Step codes 2, 3 and 4 mean 100, 10 and 1. Without a valid axis the step is 0 as well: axis
  // code 0 gives 0 although its step code 2 is good.
  const row rows[] = {{0, 2, 0, 0}, {1, 2, 'X', 100}, {2, 3, 'Y', 10}, {6, 4, 'C', 1},
                      {7, 4, 'V', 1}, {8, 5, 0, 0}};
  for (const row& r : rows) {
    link_handle_axis_code = r.axis;
    link_handle_step_code = r.step;
    EXPECT_EQ(get_link_handle_axis(), r.letter) << int(r.axis);
    EXPECT_EQ(get_link_handle_step(), r.size) << int(r.axis);
  }
}

// --- signal, poll and lamps ---

TEST_F(keypad_link, SignalCodes) {
  // Codes 1 to 27 become the code plus 100. Anything else in the table, 0 included, falls back to
  // 105, the same signal as code 5.
  const int16_t rows[][2] = {{1, 101}, {5, 105}, {27, 127}, {0, 105}, {28, 105}, {30, 105}};
  for (const auto& r : rows) {
    set_keypad_signal_code(r[0]);
    EXPECT_EQ(keypad_signal, r[1]) << r[0];
  }
  // The plain setter stores the value as given, without the offset of 100.
  set_keypad_signal(15);
  EXPECT_EQ(keypad_signal, 15);
}

TEST_F(keypad_link, FirstGenerationPollSendsRequestsAndSignal) {
  keypad_link_devices[0] = 2;
  keypad_signal = 128;
  poll_keypad_link();  // phase 0: presence request
  poll_keypad_link();  // phase 1: a signal of 128 is dropped
  EXPECT_EQ(keypad_signal, 0);
  keypad_signal = 15;
  poll_keypad_link();  // phase 2
  clear_key_queue();
  // The dropped 128 is missing from the stream; 15 goes out as a bare byte because the link is not
  // framed.
  EXPECT_EQ(sent_bytes(), (bytes{246, 15}));
}

TEST_F(keypad_link, FramedPollLeavesRequestsToThePendantService) {
  framed_link();
  keypad_signal = 107;
  for (int i = 0; i < 2; ++i) poll_keypad_link();
  // On a framed link the poll just notes the request and the signal; bytes leave when
  // service_remote_jog_handle runs, one frame in each of the two passes below.
  EXPECT_EQ(keypad_poll.pending_requests[0], 1);
  EXPECT_EQ(keypad_poll.pending_signal, 107);
  service_remote_jog_handle();  // the request first, alone in its pass
  // 246 is at the top of the byte range and goes escaped as 0xFC 0x76, while 107 in the next frame
  // needs no escape.
  EXPECT_EQ(sent_bytes(), (bytes{0xFD, 0x21, 0x24, 0xFC, 0x76, 0xFD}));
  service_remote_jog_handle();
  EXPECT_EQ(sent_bytes(), (bytes{0xFD, 0x21, 0x24, 107, 0xFD}));
}

TEST_F(keypad_link, PollWaitsWhileStarting) {
  keypad_link_devices[0] = 2;
  keypad_link_starting = 1;
  poll_keypad_link();
  // The phase must stay at 0 too, so that polling begins with the presence request once start-up
  // is over.
  EXPECT_EQ(keypad_poll.phase, 0);
  EXPECT_TRUE(sent_bytes().empty());
}

TEST_F(keypad_link, LampsAreSentOnlyOnChange) {
  framed_link();
  green_beacon.mode = 1;
  red_beacon.mode = 0;
  update_keypad_lamps();
  // One frame per lamp, with the lamp's number and its on and off counts: green (4) steadily on is
  // 0xFF, escaped as 0xFC 0x7F, and 0; red (2) off is 0 and 0.
  EXPECT_EQ(sent_bytes(), (bytes{0xFD, 0x21, 0x31, 4, 0xFC, 0x7F, 0, 0xFD, 0xFD, 0x21, 0x31, 2, 0, 0, 0xFD}));
  update_keypad_lamps();
  EXPECT_TRUE(sent_bytes().empty());
  red_beacon.mode = 3;  // flashing counts as blinking
  red_beacon.on_count = 5;
  // The top bit is not sent: 0x87 goes out as 7.
  red_beacon.off_count = 0x87;
  update_keypad_lamps();
  EXPECT_EQ(sent_bytes(), (bytes{0xFD, 0x21, 0x31, 2, 5, 7, 0xFD}));
  // Modes 2 and 3 lead to the same counts, so the change of mode alone sends nothing.
  red_beacon.mode = 2;
  update_keypad_lamps();
  EXPECT_TRUE(sent_bytes().empty());
}

TEST_F(keypad_link, FirstGenerationBoardHasNoLamps) {
  // Device 1 is not linked, so the lit green beacon must not put a frame on the port.
  keypad_link_devices[0] = 2;
  green_beacon.mode = 1;
  update_keypad_lamps();
  EXPECT_TRUE(sent_bytes().empty());
}

}  // namespace
