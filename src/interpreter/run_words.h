// Run-time word blocks as the block executor starts them: the M blocks by
// their run-time code and the spindle speed word. CNC thread.
#pragma once
#include <cstdint>

void execute_m_block(int16_t code);  // the run-time M code of the record at the read index
void execute_spindle_speed_block();  // 'S': the speed of the record at the read index to the controller
