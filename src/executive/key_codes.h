// The control's key code space: every code a key source can deliver, with the
// name the key handlers use and the text the key-history listing prints.
// Character keys are their own character code (32..127); named keys are the
// constants below. Codes without a name (7-9, 11-31, 223-225, 230, 239-255)
// reach no handler. Pure data, usable on any thread.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

// --- named key codes ---
// 1-6 and 10: codes that only host key combinations produce.
// 128-135: cursor and page keys. 136-143, 211-212: jog keys, axis plus/minus.
// 144-150 and 200: display keys.
inline constexpr int16_t KHOME_ALL_SCR = 1;
// Codes 2 to 6 and 10 fall among the ASCII control characters, below the printable ones, so a raw
// line feed (10) passed to the lookups below comes back as KSFTJOGL.
inline constexpr int16_t KSFTJOGXZ1 = 2;
inline constexpr int16_t KSFTJOGXZ2 = 3;
inline constexpr int16_t KSFTJOGYP = 4;
inline constexpr int16_t KSFTJOGYM = 5;
inline constexpr int16_t KRESTART = 6;
inline constexpr int16_t KSFTJOGL = 10;
// 128 is the first value above the character range, so from here on a code does not fit a signed
// 8-bit char: 128 would turn into -128 and match no table row. Keep key codes in int16_t.
inline constexpr int16_t KLEFT = 128;
inline constexpr int16_t KRIGHT = 129;
inline constexpr int16_t KUP = 130;
inline constexpr int16_t KDOWN = 131;
inline constexpr int16_t KHOME = 132;
inline constexpr int16_t KEND = 133;
inline constexpr int16_t KPUP = 134;
inline constexpr int16_t KPDOWN = 135;
// In this run the plus key is even and its minus key is the next odd code, 136/137 up to 142/143.
// KJOGBP and KJOGBM at 211/212 break both the run and the parity, so code that tests a range or
// the low bit for the direction has to treat them separately.
inline constexpr int16_t KJOGXP = 136;
inline constexpr int16_t KJOGXM = 137;
inline constexpr int16_t KJOGYP = 138;
inline constexpr int16_t KJOGYM = 139;
inline constexpr int16_t KJOGZP = 140;
inline constexpr int16_t KJOGZM = 141;
inline constexpr int16_t KJOGAP = 142;
inline constexpr int16_t KJOGAM = 143;
inline constexpr int16_t KPROG = 144;
inline constexpr int16_t KPOSIT = 145;
inline constexpr int16_t KOFSET = 146;
inline constexpr int16_t KCCMD = 147;
inline constexpr int16_t KALARM = 148;
inline constexpr int16_t KPARAM = 149;
inline constexpr int16_t KHELP = 150;
inline constexpr int16_t KRESET = 151;
inline constexpr int16_t KEDIT = 152;
inline constexpr int16_t KINSERT = 153;
inline constexpr int16_t KALTER = 154;
inline constexpr int16_t KDELETE = 155;
inline constexpr int16_t KUNDO = 156;
inline constexpr int16_t KMEM = 157;
inline constexpr int16_t KSINGBK = 158;
inline constexpr int16_t KDRYRUN = 159;
inline constexpr int16_t KOPTSTP = 160;
inline constexpr int16_t KBLKDEL = 161;
inline constexpr int16_t KMDI = 162;
inline constexpr int16_t KCOOL = 163;
inline constexpr int16_t KSPINO = 164;
inline constexpr int16_t KTOOLF = 165;
inline constexpr int16_t KTOOLR = 166;
inline constexpr int16_t KJOG = 167;
inline constexpr int16_t KJOG1 = 168;
inline constexpr int16_t KJOG10 = 169;
inline constexpr int16_t KJOGH = 170;
inline constexpr int16_t KJOGT = 171;
inline constexpr int16_t KZEROR = 172;
inline constexpr int16_t KZAUTO = 173;
inline constexpr int16_t KZORIG = 174;
inline constexpr int16_t KZERO1 = 175;
inline constexpr int16_t KHOMEG28 = 176;
inline constexpr int16_t KPROGF = 177;
inline constexpr int16_t KLOAD = 178;
inline constexpr int16_t KSEND = 179;
inline constexpr int16_t KRECV = 180;
inline constexpr int16_t KERASE = 181;
inline constexpr int16_t KFEEDP = 182;
inline constexpr int16_t KFEEDM = 183;
inline constexpr int16_t KFEEDH = 184;
inline constexpr int16_t KRAP5 = 185;
inline constexpr int16_t KRAP25 = 186;
inline constexpr int16_t KRAPH = 187;
inline constexpr int16_t KSPINP = 188;
inline constexpr int16_t KSPINM = 189;
inline constexpr int16_t KSPINH = 190;
// The key history page takes this key as the confirmation of a typed command: an input line
// beginning with CLR empties the history, any other text is left standing.
inline constexpr int16_t KWRITE = 191;
inline constexpr int16_t KCANCEL = 192;
inline constexpr int16_t KSERVON = 193;
inline constexpr int16_t KSTART = 194;
inline constexpr int16_t KHOLD = 195;
inline constexpr int16_t KESTOP = 196;
inline constexpr int16_t KTLM = 197;
inline constexpr int16_t KXTL = 198;
inline constexpr int16_t KTLR = 199;
// Lies apart from the display keys at 144..150, so a range test from KPROG to KHELP does not catch
// it.
inline constexpr int16_t KSET = 200;
inline constexpr int16_t KFUN1 = 201;
inline constexpr int16_t KFUN2 = 202;
inline constexpr int16_t KFUN3 = 203;
inline constexpr int16_t KFUN4 = 204;
inline constexpr int16_t KZSET = 205;
inline constexpr int16_t KPOFF = 206;
inline constexpr int16_t KSCW = 207;
inline constexpr int16_t KSCCW = 208;
inline constexpr int16_t KSSTP = 209;
inline constexpr int16_t KJOGL = 210;
inline constexpr int16_t KJOGBP = 211;
inline constexpr int16_t KJOGBM = 212;
inline constexpr int16_t KCLNTALT = 213;
inline constexpr int16_t KCNVFWD = 214;
inline constexpr int16_t KCNVSTP = 215;
inline constexpr int16_t KCNVREV = 216;
inline constexpr int16_t KCLNTUP = 217;
inline constexpr int16_t KCLNTDN = 218;
inline constexpr int16_t KCLNTAU = 219;
inline constexpr int16_t KRAP100 = 220;
inline constexpr int16_t KPTROT = 221;
inline constexpr int16_t KPTRDY = 222;
// Numbering resumes here after the gap 223-225, and 230 is skipped further down, so a loop over
// consecutive codes must expect nullptr from the lookups for these.
inline constexpr int16_t KFEEDJ = 226;
inline constexpr int16_t KSPINJ = 227;
inline constexpr int16_t KROTCCW = 228;
inline constexpr int16_t KROTCW = 229;
inline constexpr int16_t KHMESW = 231;
inline constexpr int16_t KTCAUXCCW = 232;
inline constexpr int16_t KTCAUXCW = 233;
inline constexpr int16_t KAUTODOOR = 234;
inline constexpr int16_t KTCAUXMAN = 235;
inline constexpr int16_t KSCHPAL1 = 236;
inline constexpr int16_t KTCAUXFOOT = 237;
inline constexpr int16_t KSCHPAL2 = 238;
// Second name for the value of KPOFF. A switch cannot have a case for both, since duplicate labels
// do not compile, and a handler that receives 206 cannot tell from the code alone which name was
// meant.
inline constexpr int16_t KTCREC = 206;
// Posted by the tool offsets page's help list only (no key carries it): sort by tool number.
inline constexpr int16_t KSORT_BY_TOOL = 250;

// One named code: its name and the text the key-history listing prints for it
// (the same except for 206, listed as "KPOFF/KTCREC").
struct key_code_rec {
  // Must be unique in the table, because the lookups stop at the first row that matches.
  int16_t code;
  // Must not be null: key_code_by_name compares a string_view with it, which reads up to the
  // terminating zero.
  const char* name;
  // format_key_name wraps this text as "(200: ...)" in a 32-byte line. With a three-digit number
  // that leaves 24 characters; a longer text does not fit, and the entry is then listed by its
  // number.
  const char* listing;
};

// The size has to equal the number of rows. Too small does not compile; too large adds rows with
// code 0 and null texts, which key_code_by_name would then compare against. The codes are repeated
// here as literals, so changing a constant above means changing its row too. KSORT_BY_TOOL has no
// row and therefore no name.
inline constexpr std::array<key_code_rec, 114> key_code_table{{
    {1, "KHOME_ALL_SCR", "KHOME_ALL_SCR"},
    {2, "KSFTJOGXZ1", "KSFTJOGXZ1"},
    {3, "KSFTJOGXZ2", "KSFTJOGXZ2"},
    {4, "KSFTJOGYP", "KSFTJOGYP"},
    {5, "KSFTJOGYM", "KSFTJOGYM"},
    {6, "KRESTART", "KRESTART"},
    {10, "KSFTJOGL", "KSFTJOGL"},
    {128, "KLEFT", "KLEFT"},
    {129, "KRIGHT", "KRIGHT"},
    {130, "KUP", "KUP"},
    {131, "KDOWN", "KDOWN"},
    {132, "KHOME", "KHOME"},
    {133, "KEND", "KEND"},
    {134, "KPUP", "KPUP"},
    {135, "KPDOWN", "KPDOWN"},
    {136, "KJOGXP", "KJOGXP"},
    {137, "KJOGXM", "KJOGXM"},
    {138, "KJOGYP", "KJOGYP"},
    {139, "KJOGYM", "KJOGYM"},
    {140, "KJOGZP", "KJOGZP"},
    {141, "KJOGZM", "KJOGZM"},
    {142, "KJOGAP", "KJOGAP"},
    {143, "KJOGAM", "KJOGAM"},
    {144, "KPROG", "KPROG"},
    {145, "KPOSIT", "KPOSIT"},
    {146, "KOFSET", "KOFSET"},
    {147, "KCCMD", "KCCMD"},
    {148, "KALARM", "KALARM"},
    {149, "KPARAM", "KPARAM"},
    {150, "KHELP", "KHELP"},
    {151, "KRESET", "KRESET"},
    {152, "KEDIT", "KEDIT"},
    {153, "KINSERT", "KINSERT"},
    {154, "KALTER", "KALTER"},
    {155, "KDELETE", "KDELETE"},
    {156, "KUNDO", "KUNDO"},
    {157, "KMEM", "KMEM"},
    {158, "KSINGBK", "KSINGBK"},
    {159, "KDRYRUN", "KDRYRUN"},
    {160, "KOPTSTP", "KOPTSTP"},
    {161, "KBLKDEL", "KBLKDEL"},
    {162, "KMDI", "KMDI"},
    {163, "KCOOL", "KCOOL"},
    {164, "KSPINO", "KSPINO"},
    {165, "KTOOLF", "KTOOLF"},
    {166, "KTOOLR", "KTOOLR"},
    {167, "KJOG", "KJOG"},
    {168, "KJOG1", "KJOG1"},
    {169, "KJOG10", "KJOG10"},
    {170, "KJOGH", "KJOGH"},
    {171, "KJOGT", "KJOGT"},
    {172, "KZEROR", "KZEROR"},
    {173, "KZAUTO", "KZAUTO"},
    {174, "KZORIG", "KZORIG"},
    {175, "KZERO1", "KZERO1"},
    {176, "KHOMEG28", "KHOMEG28"},
    {177, "KPROGF", "KPROGF"},
    {178, "KLOAD", "KLOAD"},
    {179, "KSEND", "KSEND"},
    {180, "KRECV", "KRECV"},
    {181, "KERASE", "KERASE"},
    {182, "KFEEDP", "KFEEDP"},
    {183, "KFEEDM", "KFEEDM"},
    {184, "KFEEDH", "KFEEDH"},
    {185, "KRAP5", "KRAP5"},
    {186, "KRAP25", "KRAP25"},
    {187, "KRAPH", "KRAPH"},
    {188, "KSPINP", "KSPINP"},
    {189, "KSPINM", "KSPINM"},
    {190, "KSPINH", "KSPINH"},
    {191, "KWRITE", "KWRITE"},
    {192, "KCANCEL", "KCANCEL"},
    {193, "KSERVON", "KSERVON"},
    {194, "KSTART", "KSTART"},
    {195, "KHOLD", "KHOLD"},
    {196, "KESTOP", "KESTOP"},
    {197, "KTLM", "KTLM"},
    {198, "KXTL", "KXTL"},
    {199, "KTLR", "KTLR"},
    {200, "KSET", "KSET"},
    {201, "KFUN1", "KFUN1"},
    {202, "KFUN2", "KFUN2"},
    {203, "KFUN3", "KFUN3"},
    {204, "KFUN4", "KFUN4"},
    {205, "KZSET", "KZSET"},
    {206, "KPOFF", "KPOFF/KTCREC"},
    {207, "KSCW", "KSCW"},
    {208, "KSCCW", "KSCCW"},
    {209, "KSSTP", "KSSTP"},
    {210, "KJOGL", "KJOGL"},
    {211, "KJOGBP", "KJOGBP"},
    {212, "KJOGBM", "KJOGBM"},
    {213, "KCLNTALT", "KCLNTALT"},
    {214, "KCNVFWD", "KCNVFWD"},
    {215, "KCNVSTP", "KCNVSTP"},
    {216, "KCNVREV", "KCNVREV"},
    {217, "KCLNTUP", "KCLNTUP"},
    {218, "KCLNTDN", "KCLNTDN"},
    {219, "KCLNTAU", "KCLNTAU"},
    {220, "KRAP100", "KRAP100"},
    {221, "KPTROT", "KPTROT"},
    {222, "KPTRDY", "KPTRDY"},
    {226, "KFEEDJ", "KFEEDJ"},
    {227, "KSPINJ", "KSPINJ"},
    {228, "KROTCCW", "KROTCCW"},
    {229, "KROTCW", "KROTCW"},
    {231, "KHMESW", "KHMESW"},
    {232, "KTCAUXCCW", "KTCAUXCCW"},
    {233, "KTCAUXCW", "KTCAUXCW"},
    {234, "KAUTODOOR", "KAUTODOOR"},
    {235, "KTCAUXMAN", "KTCAUXMAN"},
    {236, "KSCHPAL1", "KSCHPAL1"},
    {237, "KTCAUXFOOT", "KTCAUXFOOT"},
    {238, "KSCHPAL2", "KSCHPAL2"},
}};

// Name of a named code, nullptr for a character or an unnamed code.
constexpr const char* key_code_name(int16_t code) {
  // A linear scan, so row order does not affect the result. 192 gives "KCANCEL" and 206 gives
  // "KPOFF", not KTCREC. The result points to a string literal, so the caller never frees it.
  for (const key_code_rec& k : key_code_table)
    if (k.code == code) return k.name;
  // Reached for 65 ('A'), for a gap such as 230 and for 250; callers must test for null before
  // using the text.
  return nullptr;
}
// Listing text of a named code, nullptr when the code has no name.
constexpr const char* key_code_listing(int16_t code) {
  // Differs from key_code_name only for 206, where it gives both names. format_key_name tests
  // characters first and uses a non-null result here to choose the named form.
  for (const key_code_rec& k : key_code_table)
    if (k.code == code) return k.listing;
  return nullptr;
}
// Code of a key name ("KWRITE", also "KTCREC"); -1 for an unknown name.
constexpr int16_t key_code_by_name(std::string_view name) {
  // Needed because the row for 206 carries the name KPOFF; without this line "KTCREC" would run
  // through the table and return -1.
  if (name == "KTCREC") return KTCREC;
  // Compares the whole text and its case, so "kwrite" and the combined listing text "KPOFF/KTCREC"
  // both find nothing. The argument need not be zero-terminated, as a string_view carries its
  // length.
  for (const key_code_rec& k : key_code_table)
    if (name == k.name) return k.code;
  // Cannot be mistaken for a key, since the codes in the table are positive. A single character
  // such as "A" also ends here, because character keys have no rows.
  return -1;
}
