// The display task: runs the screen pass every main-loop pass.
#pragma once
#include <cstdint>

void run_display_task();
