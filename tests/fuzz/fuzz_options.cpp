// Linked into every harness: the sanitizer options a run starts with (the
// ASAN_OPTIONS variable still overrides them).
//
// The freed-memory quarantine is kept at 16 MB instead of 256 MB. The
// control allocates nothing at run time; what the heap sees per input is
// libFuzzer's copy of the input and the host's file and folder buffers. With
// 256 MB held back, every allocation of the first minutes took fresh pages
// from the system (page faults and zeroing: a fifth to a third of the font
// and language harnesses' time); 16 MB still keeps a freed buffer poisoned
// for hundreds of inputs.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }
