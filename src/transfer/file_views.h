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

// --- the file views as the program view uses them ---
// Draws what the view still has to show; -1 once its lines are loaded, 0 while loading.
int16_t update_file_view(int16_t view);
int16_t file_view_loaded(int16_t view);                     // -1 loaded, 0 not yet
int16_t file_view_is_current(int16_t view);  // -1 when nothing is pending, else 0
void set_file_view_window(int16_t view, int16_t column, int16_t row, int16_t width, int16_t lines, int16_t mode);
void handle_file_view_key(int16_t view, int16_t key);       // cursor keys of a file view
// The view's text area: column and row of its first line, columns and rows.
void place_file_view(int16_t view, int16_t column, int16_t row, int16_t columns, int16_t rows);
const char* get_file_view_name(int16_t view);               // the view's file name
const char* get_file_view_path(int16_t view);               // the view's folder path
void set_file_view_name(int16_t view, const char* name);
const char* get_file_program_path();                        // path of the device program that runs
const char* get_file_slot_name(int16_t slot);               // file name of a device file slot
const char* get_file_slot_path(int16_t slot);               // its path

// Puts this area's RAM words back to their values at program start.
void reset_file_view_words();
