// Programs run and viewed from device files, as the program operations see
// them: selecting a program of memory closes the file views. CNC thread.
#pragma once
#include <cstdint>

void reset_file_programs();   // closes the device-file programs
void close_all_file_views();  // closes every file view and clears its path

extern int16_t current_file_view;  // the file view (0-2) now current
void invalidate_file_view(int16_t view);                    // marks the view's file as not loaded
void close_file_view(int16_t view);                         // closes the view's file slot
void set_file_view_path(int16_t view, const char* path);    // sets (and reopens) the view's path
void set_file_program_path(const char* path);               // the program-file path
void leave_device_program();                                // closes the device-file program

// Puts this area's RAM words back to their values at program start.
void reset_file_view_words();
