// The build configuration as constants: MILL or LATHE. Code branches on these
// with `if constexpr` so both configurations compile the same text; `#if` is
// kept for the few places where one configuration has no declaration at all.
#pragma once
#include <cstdint>

#if defined(ZELK_MILL) == defined(ZELK_LATHE)
#error "define exactly one of ZELK_MILL and ZELK_LATHE"
#endif

#if defined(ZELK_MILL)
inline constexpr bool is_mill = true;
#else
inline constexpr bool is_mill = false;
#endif
inline constexpr bool is_lathe = !is_mill;

// Name of the configuration as used in image files and data folders.
inline constexpr const char* config_name = is_mill ? "mill" : "lathe";

// Number of axes the configuration addresses (per-axis parameter slots).
inline constexpr int config_axis_count = is_mill ? 10 : 12;
