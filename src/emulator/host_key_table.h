// The PC key translation table: which control key each PC key combination
// gives, one row per composite code (virtual key + 1000 Ctrl + 2000 Shift +
// 4000 Alt), with the code in each configuration. translate_host_key reads
// it; the README's key table is rendered from it (a test compares them).
// Pure data.
#pragma once
#include <array>
#include <cstdint>

#include "executive/key_codes.h"

// One translated composite code; 0 in a column means the configuration leaves
// that code unmapped (it passes on unchanged).
struct host_key_rec {
  int16_t composite;
  int16_t mill;
  int16_t lathe;
};

// Plain keys.
inline constexpr std::array<host_key_rec, 39> host_plain_keys{{
    {8, KCANCEL, KCANCEL},    // Backspace
    {9, KSTART, KSTART},      // Tab
    {13, KWRITE, KWRITE},     // Enter
    {27, KRESET, KRESET},     // Esc
    {33, KPUP, KPUP},         // Page Up
    {34, KPDOWN, KPDOWN},     // Page Down
    {35, KEND, KEND},         // End
    {36, KHOME, KHOME},       // Home
    {37, KLEFT, KLEFT},       // Left
    {38, KUP, KUP},           // Up
    {39, KRIGHT, KRIGHT},     // Right
    {40, KDOWN, KDOWN},       // Down
    {45, KINSERT, KINSERT},   // Insert
    {46, KDELETE, KDELETE},   // Delete
    {106, '*', '*'},          // numeric pad *
    {107, '+', '+'},          // numeric pad +
    {109, '-', '-'},          // numeric pad -
    {110, '.', '.'},          // numeric pad .
    {111, '/', '/'},          // numeric pad /
    {112, KFUN1, KFUN1},      // F1
    {113, KFUN2, KFUN2},      // F2
    {114, KFUN3, KFUN3},      // F3
    {115, KFUN4, KFUN4},      // F4
    {116, KPROG, KPROG},      // F5
    {117, KPOSIT, KPOSIT},    // F6
    {118, KOFSET, KOFSET},    // F7
    {119, KCCMD, KCCMD},      // F8
    {120, KALARM, KALARM},    // F9
    {121, KPARAM, KPARAM},    // F10
    {122, KSET, KSET},        // F11
    {186, ';', ';'},          // ;
    {187, '=', '='},          // =
    {188, ',', ','},          // ,
    {189, '-', '-'},          // -
    {190, '.', '.'},          // .
    {191, '/', '/'},          // /
    {219, '[', '['},          // [
    {220, KHELP, KHELP},      // backslash
    {221, ']', ']'},          // ]
}};

// Ctrl keys (key + 1000). LATHE leaves the home switch and the rotary, pallet
// and tool-changer auxiliary keys unmapped. LATHE Ctrl+P and Ctrl+T are no
// keys of the control: they hold the foot pedals down (handle_window_key).
inline constexpr std::array<host_key_rec, 36> host_ctrl_keys{{
    {1044, KHMESW, 0},            // Ctrl+PrintScreen
    {1049, KCNVFWD, KCNVFWD},     // Ctrl+1
    {1050, KCNVSTP, KCNVSTP},     // Ctrl+2
    {1051, KCNVREV, KCNVREV},     // Ctrl+3
    {1052, KCLNTUP, KCLNTUP},     // Ctrl+4
    {1053, KCLNTDN, KCLNTDN},     // Ctrl+5
    {1054, KCLNTAU, KCLNTAU},     // Ctrl+6
    {1055, KCLNTALT, KCLNTALT},   // Ctrl+7
    {1065, KPTROT, 0},            // Ctrl+A
    {1066, KROTCCW, 0},           // Ctrl+B
    {1068, 224, 0},               // Ctrl+D
    {1069, KESTOP, KESTOP},       // Ctrl+E (also presses the emergency stop)
    {1070, 225, 0},               // Ctrl+F
    {1072, KSPINM, KSPINM},       // Ctrl+H
    {1073, KFEEDP, KFEEDP},       // Ctrl+I
    {1074, KSPINH, KSPINH},       // Ctrl+J
    {1075, KSPINP, KSPINP},       // Ctrl+K
    {1076, KSPINJ, KSPINJ},       // Ctrl+L
    {1077, 230, 0},               // Ctrl+M
    {1078, KROTCW, 0},            // Ctrl+N
    {1079, KFEEDJ, KFEEDJ},       // Ctrl+O
    {1081, KHOLD, KHOLD},         // Ctrl+Q
    {1082, KSERVON, KSERVON},     // Ctrl+R
    {1083, KPTRDY, 0},            // Ctrl+S
    {1085, KFEEDH, KFEEDH},       // Ctrl+U
    {1089, KFEEDM, KFEEDM},       // Ctrl+Y
    {1112, KMDI, KMDI},           // Ctrl+F1
    {1113, KCOOL, KCOOL},         // Ctrl+F2
    {1114, KSPINO, KSPINO},       // Ctrl+F3
    {1115, KTOOLF, KTOOLF},       // Ctrl+F4
    {1116, KTOOLR, KTOOLR},       // Ctrl+F5
    {1117, KJOG, KJOG},           // Ctrl+F6
    {1118, KJOG1, KJOG1},         // Ctrl+F7
    {1119, KJOG10, KJOG10},       // Ctrl+F8
    {1120, KJOGH, KJOGH},         // Ctrl+F9
    {1121, KJOGT, KJOGT},         // Ctrl+F10
}};

// Shift keys (key + 2000). Shift+A..Z are handled before the tables; Shift+6
// is in no table and passes unchanged.
inline constexpr std::array<host_key_rec, 22> host_shift_keys{{
    {2048, ')', ')'},           // Shift+0
    {2049, '!', '!'},           // Shift+1
    {2050, '@', '@'},           // Shift+2
    {2051, '#', '#'},           // Shift+3
    {2052, '$', '$'},           // Shift+4
    {2053, '%', '%'},           // Shift+5
    {2055, '&', '&'},           // Shift+7
    {2056, '*', '*'},           // Shift+8
    {2057, '(', '('},           // Shift+9
    {2112, KEDIT, KEDIT},       // Shift+F1
    {2113, KINSERT, KINSERT},   // Shift+F2
    {2114, KALTER, KALTER},     // Shift+F3
    {2115, KDELETE, KDELETE},   // Shift+F4
    {2116, KUNDO, KUNDO},       // Shift+F5
    {2117, KMEM, KMEM},         // Shift+F6
    {2118, KSINGBK, KSINGBK},   // Shift+F7
    {2119, KDRYRUN, KDRYRUN},   // Shift+F8
    {2120, KOPTSTP, KOPTSTP},   // Shift+F9
    {2121, KBLKDEL, KBLKDEL},   // Shift+F10
    {2186, ':', ':'},           // Shift+;
    {2187, '+', '+'},           // Shift+=
    {2191, '?', '?'},           // Shift+/
}};

// Alt keys (key + 4000). On the lathe the A, D, W and X jog keys follow its
// X and Z axes.
inline constexpr std::array<host_key_rec, 34> host_alt_keys{{
    {4049, KTLM, KTLM},           // Alt+1
    {4050, KXTL, KXTL},           // Alt+2
    {4051, KTLR, KTLR},           // Alt+3
    {4052, KZSET, KZSET},         // Alt+4
    {4053, KPOFF, KPOFF},         // Alt+5 (KPOFF/KTCREC)
    {4054, KPROGF, KPROGF},       // Alt+6
    {4065, KJOGXP, KJOGZP},       // Alt+A
    {4067, KJOGAM, KJOGAM},       // Alt+C
    {4068, KJOGXM, KJOGZM},       // Alt+D
    {4069, KJOGYM, KJOGYM},       // Alt+E
    {4072, KRAP5, KRAP5},         // Alt+H
    {4073, KSSTP, KSSTP},         // Alt+I
    {4074, KRAP25, KRAP25},       // Alt+J
    {4075, KRAPH, KRAPH},         // Alt+K
    {4076, KRAP100, KRAP100},     // Alt+L
    {4081, KJOGAP, KJOGAP},       // Alt+Q
    {4082, KJOGBP, KJOGBP},       // Alt+R
    {4083, KJOGL, KJOGL},         // Alt+S
    {4085, KSCCW, KSCCW},         // Alt+U
    {4086, KJOGBM, KJOGBM},       // Alt+V
    {4087, KJOGZP, KJOGXM},       // Alt+W
    {4088, KJOGZM, KJOGXP},       // Alt+X
    {4089, KSCW, KSCW},           // Alt+Y
    {4090, KJOGYP, KJOGYP},       // Alt+Z
    {4112, KZEROR, KZEROR},       // Alt+F1
    {4113, KZAUTO, KZAUTO},       // Alt+F2
    {4114, KZORIG, KZORIG},       // Alt+F3
    {4115, KZERO1, KZERO1},       // Alt+F4
    {4116, KHOMEG28, KHOMEG28},   // Alt+F5
    {4117, KPROGF, KPROGF},       // Alt+F6
    {4118, KLOAD, KLOAD},         // Alt+F7
    {4119, KSEND, KSEND},         // Alt+F8
    {4120, KRECV, KRECV},         // Alt+F9
    {4121, KERASE, KERASE},       // Alt+F10
}};
