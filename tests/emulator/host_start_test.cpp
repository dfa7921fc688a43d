// The host state that start_host_control leaves for the control, on a first
// start without memory images in the working folder.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "../support/temp_dir.h"
#include "emulator/host.h"
#include "emulator/memory_images.h"
#include "executive/bbu_layout.h"
#include "executive/controller_mailbox.h"
#include "screen/frame_buffer_driver.h"

TEST(HostStart, FirstStartLeavesTheHostState) {
  temp_dir dir(true);
  screen_option_byte = 0;
  std::memset(bbu_image, 0x55, 64);
  std::memset(operator_station_image, 0, sizeof operator_station_image);
  start_host_control();
  EXPECT_EQ(screen_option_byte, 0xFF);  // the frame-buffer driver record is the host's
  EXPECT_STREQ(software_id_text, "*Z4W");
  EXPECT_EQ(memory_top_word, 0x2FFFFFu);
  // The board identity sits where the board detection takes its cache.
  EXPECT_EQ(bbu_image[bbu::boot_info + 78], 2);   // board type
  EXPECT_EQ(bbu_image[bbu::boot_info + 79], 12);  // major version
  EXPECT_EQ(bbu_image[bbu::boot_info + 80], 1);   // minor version
  EXPECT_EQ(bbu_image[0], 0);                    // no image: cleared memory
  for (uint8_t b : operator_station_image) EXPECT_EQ(b, 0xFF);
  EXPECT_STREQ(build_stamp[0], "Oct 09 2006");
}
