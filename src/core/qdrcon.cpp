// The run-control store: getters that validate the letter they read, setters that write
// it, and the start-up defaults.
#include "core/qdrcon.h"

#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/state_registry.h"
#include "core/termination.h"

// Keeps the run's option letters and their unit numbers in one global store, each option at a
// fixed position shared by its setter and getter. A setter turns flags or words into a letter, and
// the getter turns the letter back. Where an option has a unit number, the getter returns it only
// if the letter says the option is on, except in qddfro, which returns it either way. An
// unexpected letter is reported as an error after the result has been given a usable value,
// because the stop may return. qdrcon_startup_defaults resets the store before it writes the
// defaults through the setters.
qdrun_t qdrun;

namespace {
// Hands the registry a reset for the store, which is defined above.
const state_registry::registrar reg{state_registry::rank::core, "qdrun", [] { qdrun.reset(); }};
}  // namespace

using qd_callinfo::trace_scope;
using fixed_field::starts_with_e;
using fixed_field::rtrim;
// The store keeps the error stop that may return: its routines also run inside the stop
// sequence and under contexts that ignore errors, and then go on with a safe value.
using termination::error_stop;
using termination::error_class;

namespace {

// Both helpers return references, so the same call serves for reading and writing. The index is
// the position named in the error texts: con(9) is QDRCON(9:9).
char& con(int pos) { return qdrun.QDRCON[pos]; }
int32_t& cni(int pos) { return qdrun.QDRCNI[pos]; }

// A resetting getter met a bad letter: the letter becomes 'n' (the caller has set its
// results already); a run that is not already stopping then stops.
void reset_and_stop(std::string_view name, int pos, std::string_view text, std::string& errmes) {
  // Done before the early return, so the letter is repaired even when errmes already holds an
  // error, and the next read finds a valid 'n'.
  con(pos) = 'n';
  if (starts_with_e(errmes)) return;
  errmes = text;
  error_stop(name, errmes, error_class::program);
}

}  // namespace

// ---------------------------------------------------------------- start-up defaults

void qdrcon_startup_defaults(int32_t prveri) {
  // Must come first: the calls below write only part of the store, and a later reset would undo
  // them.
  qdrun.reset();
  std::string errmes;
  qdspvi(prveri);
  qdsapn(" ");
  // Positions 31 to 38 (program name) belong to the program-name routines of the main
  // program, which write them at start-up.
  qdsstp(false);
  // The -1 unit numbers here and in the calls below are not stored, since these setters write only
  // the letter when the option is off.
  qdslog(false, -1, "n", errmes);
  qdsrec(true, errmes);
  qdsscc(false, errmes);
  qdsfpr(true, errmes);
  qdscmf(false, errmes);
  qdssti("n", -1, errmes);
  qdssif(false, -1, errmes);
  // Stored as 'y', which qdeha turns back into "on".
  qdseha("on", errmes);
  qdsefo(true, errmes);
  qdseci(true, errmes);
  qdsrpt(false, -1, errmes);
  qdswer(false, errmes);
  qdstlf(true, errmes);
  qdsclf(true, true, errmes);
  // qddfro takes these by reference because its query actions write to them. With dfro false the
  // two calls clear both file names and set both unit entries to -1000.
  bool dfro = false;
  int32_t dfroun = -1;
  std::string drofil;
  qddfro("so", dfro, dfroun, drofil, errmes);
  qddfro("se", dfro, dfroun, drofil, errmes);
  // Positions 27 and 28 (compiler code) are written by the file layer at start-up.
  std::string dupfat = "d";
  std::string dupocc = "n";
  int32_t dupun = 0;
  qddphs("s", dupfat, dupocc, dupun, errmes);
}

// ---------------------------------------------------------------- getters

void qdrec(bool& isrec, std::string& errmes) {
  trace_scope ts("QDREC");
  const char c = con(1);
  if (c == 'r') { isrec = true; return; }
  if (c == 'n') { isrec = false; return; }
  // Not a stop: the status goes back to the caller with an error-return line.
  isrec = false;
  con(1) = 'n';
  if (starts_with_e(errmes)) return;
  errmes = "E-UNEXPECTED VALUE OF QDRCON(1:1)";
  peretm("QDREC", errmes);
}

void qdfprt(bool& fullp, std::string& errmes) {
  trace_scope ts("QDFPRT");
  const char c = con(5);
  if (c == 'f') { fullp = true; return; }
  if (c == 'b') { fullp = false; return; }
  // Set before the stop so that the caller has a value if it returns. The bad letter is left in
  // place, unlike in the getters that use reset_and_stop, so a further call reports it again.
  fullp = false;
  errmes = "E-UNEXPECTED VALUE OF QDRCON(5:5)";
  error_stop("QDFPRT", errmes, error_class::user);
}

void qdcmdf(bool& iscmdf, std::string& errmes) {
  trace_scope ts("QDCMDF");
  const char c = con(7);
  if (c == 'y') { iscmdf = true; return; }
  if (c == 'n') { iscmdf = false; return; }
  iscmdf = false;
  errmes = "E-UNEXPECTED VALUE OF QDRCON(7:7)";
  error_stop("QDCMDF", errmes, error_class::program);
}

void qdsil(bool& issil, std::string& errmes) {
  trace_scope ts("QDSIL");
  const char c = con(8);
  if (c == 's') { issil = true; return; }
  if (c == 'n') { issil = false; return; }
  issil = false;
  reset_and_stop("QDSIL", 8, "E-Unexpected Report info in QDRCON(8:8)", errmes);
}

void qdsti(char& issti, int32_t& stiun, std::string& errmes) {
  trace_scope ts("QDSTI");
  const char c = con(9);
  // Two letters mean on, and the letter itself is the result. For any other letter stiun keeps the
  // caller's value, so it counts only when issti is 'u' or 'a'.
  if (c == 'u' || c == 'a') {
    issti = c;
    stiun = cni(1);
    return;
  }
  issti = 'n';
  if (c == 'n') return;
  reset_and_stop("QDSTI", 9, "E-Unexpected STI info in QDRCON(9:9)", errmes);
}

void qdtlf(bool& testlf, std::string& errmes) {
  trace_scope ts("QDTLF");
  const char c = con(10);
  if (c == 'y') { testlf = true; return; }
  if (c == 'n') { testlf = false; return; }
  testlf = false;
  reset_and_stop("QDTLF", 10, "E-Unexpected Report info in QDRCON(10:10)", errmes);
}

void qdsif(bool& sif, int32_t& sifun, std::string& errmes) {
  trace_scope ts("QDSIF");
  const char c = con(11);
  if (c == 'y') {
    // The unit number is handed out only with sif true; otherwise sifun is left as the caller had
    // it.
    sif = true;
    sifun = cni(2);
    return;
  }
  sif = false;
  if (c == 'n') return;
  reset_and_stop("QDSIF", 11, "E-Unexpected SIF info in QDRCON(11:11)", errmes);
}

void qdclf(bool& convlf, bool& echcon, std::string& errmes) {
  trace_scope ts("QDCLF");
  // Cleared first because only 'Y' sets it. One letter carries both flags: 'Y' is conversion with
  // echo, 'y' conversion alone, 'n' neither.
  echcon = false;
  const char c = con(12);
  if (c == 'Y') {
    convlf = true;
    echcon = true;
    return;
  }
  if (c == 'y') { convlf = true; return; }
  convlf = false;
  if (c == 'n') return;
  reset_and_stop("QDCLF", 12, "E-Unexpected Report info in QDRCON(12:12)", errmes);
}

void qdeha(std::string& eha, std::string& errmes) {
  trace_scope ts("QDEHA");
  // The caller must pass a field of exactly five characters, the length of "local"; the shorter
  // words are padded to it.
  if (eha.size() != 5) {
    errmes = "E-LLEHA problem";
    error_stop("QDEHA", errmes, error_class::program);
    return;
  }
  switch (con(13)) {
    case 'y': eha = "on   "; return;
    case 'n': eha = "off  "; return;
    case 'l': eha = "local"; return;
    default: break;
  }
  // Where the stop returns, the caller gets the word of 'n'; errmes stays as it was.
  eha = "off  ";
  error_stop("QDEHA", "E-UNEXPECTED VALUE OF QDRCON(13:13)", error_class::program);
}

void qdefo(bool& efo, std::string& errmes) {
  trace_scope ts("QDEFO");
  const char c = con(15);
  if (c == 'y') { efo = true; return; }
  if (c == 'n') { efo = false; return; }
  efo = false;
  errmes = "E-UNEXPECTED VALUE OF QDRCON(15:15)";
  error_stop("QDEFO", errmes, error_class::program);
}

void qdeci(bool& eci, std::string& errmes) {
  trace_scope ts("QDECI");
  const char c = con(17);
  if (c == 'y') { eci = true; return; }
  if (c == 'n') { eci = false; return; }
  eci = false;
  // As in qdefo, the status is set and the stop requested without changing the stored letter.
  errmes = "E-UNEXPECTED VALUE OF QDRCON(17:17)";
  error_stop("QDECI", errmes, error_class::program);
}

// On the path of every message: no call-trace entry, no allocation on the normal path.
// The bad letter is reset before the stop, so the stop's own messages, which come back
// here, find a valid mode.
void qdlog(char& logch, int32_t& logun, std::string& errmes) {
  const char c = con(19);
  if (c == 'l' || c == 'b') {
    logch = c;
    // The unit number belongs to 'l' and 'b' only; with 'n' logun is not written.
    logun = cni(3);
    return;
  }
  logch = 'n';
  if (c == 'n') return;
  con(19) = 'n';
  // An error already held in errmes suppresses a second stop, but the letter has been reset by
  // then.
  if (starts_with_e(errmes)) return;
  errmes = "E-Unexpected LOG info in QDRCON(19:19)";
  error_stop("QDLOG ", errmes, error_class::program);
}

void qdistp(bool& isstop) {
  trace_scope ts("QDISTP");
  // Any letter other than 'y' reads as false, so this getter has no error case and needs no status
  // argument.
  isstop = con(21) == 'y';
}

void qdrpt(bool& isrpt, int32_t& rptun, std::string& errmes) {
  trace_scope ts("QDRPT");
  const char c = con(23);
  if (c == 'y') {
    isrpt = true;
    rptun = cni(5);
    return;
  }
  // Here rptun is left unchanged, so a caller must test isrpt before using it.
  isrpt = false;
  if (c == 'n') return;
  reset_and_stop("QDRPT", 23, "E-Unexpected Report info in QDRCON(23:23)", errmes);
}

void qdpvi(int32_t& prveri, std::string& /*errmes*/) {
  trace_scope ts("QDPVI");
  // A negative stored value reads as 1, while 0 is returned as 0. The stored entry itself is not
  // changed.
  prveri = cni(15) < 0 ? 1 : cni(15);
}

void qdapn(std::string& abbrev) { fixed_field::put_letter(abbrev, con(2)); }

// ---------------------------------------------------------------- setters

void qdsrec(bool isrec, std::string& /*errmes*/) {
  trace_scope ts("QDSREC");
  con(1) = isrec ? 'r' : 'n';
}

// Only the first character is kept; an empty text is stored as a blank.
void qdsapn(std::string_view abbrev) { con(2) = abbrev.empty() ? ' ' : abbrev[0]; }

void qdsscc(bool iscon, std::string& /*errmes*/) {
  trace_scope ts("QDSSCC");
  con(3) = iscon ? 'c' : 'n';
}

void qdsfpr(bool isfpr, std::string& /*errmes*/) {
  trace_scope ts("QDSFPR");
  con(5) = isfpr ? 'f' : 'b';
}

void qdscmf(bool iscmdf, std::string& /*errmes*/) {
  trace_scope ts("QDSCMF");
  con(7) = iscmdf ? 'y' : 'n';
}

void qdssil(bool issil, std::string& /*errmes*/) {
  trace_scope ts("QDSSIL");
  con(8) = issil ? 's' : 'n';
}

void qdssti(std::string_view issti, int32_t stiun, std::string& errmes) {
  trace_scope ts("QDSSTI");
  const char c = issti.empty() ? ' ' : issti[0];
  // Stored before the check: where the stop returns, an unexpected letter stays in the store until
  // qdsti meets it and resets it to 'n'.
  con(9) = c;
  if (c == 'u' || c == 'a') {
    cni(1) = stiun;
  } else if (c != 'n') {
    errmes = "E-Unexpected ISSTI";
    error_stop("QDSSTI", errmes, error_class::program);
  }
}

void qdstlf(bool testlf, std::string& /*errmes*/) {
  trace_scope ts("QDSTLF");
  con(10) = testlf ? 'y' : 'n';
}

void qdssif(bool sif, int32_t sifun, std::string& /*errmes*/) {
  trace_scope ts("QDSSIF");
  if (sif) {
    // The unit is written before the letter that makes it valid. Switching off changes the letter
    // alone, so the old number remains but qdsif does not return it.
    cni(2) = sifun;
    con(11) = 'y';
  } else {
    con(11) = 'n';
  }
}

void qdsclf(bool convlf, bool echcon, std::string& /*errmes*/) {
  trace_scope ts("QDSCLF");
  // Without conversion the echo flag is dropped: false with true is stored as 'n' and reads back
  // as false for both.
  con(12) = !convlf ? 'n' : (echcon ? 'Y' : 'y');
}

void qdseha(std::string_view eha, std::string& errmes) {
  trace_scope ts("QDSEHA");
  if (eha.size() > 5) {
    errmes = "E-LEN(EHA) problem";
    error_stop("QDSEHA", errmes, error_class::program);
    return;
  }
  // Trailing blanks are ignored, so the padded words returned by qdeha can be passed back here.
  // The comparison is case-sensitive.
  const std::string_view w = rtrim(eha);
  if (w == "on") {
    con(13) = 'y';
  } else if (w == "off") {
    con(13) = 'n';
  } else if (w == "local") {
    con(13) = 'l';
  } else {
    // The stored letter keeps its former value, and errmes is not set, since the text goes
    // straight to the stop.
    error_stop("QDSEHA", "E-Unexpected EHA", error_class::program);
  }
}

void qdsefo(bool efo, std::string& /*errmes*/) {
  trace_scope ts("QDSEFO");
  con(15) = efo ? 'y' : 'n';
}

void qdseci(bool eci, std::string& /*errmes*/) {
  trace_scope ts("QDSECI");
  con(17) = eci ? 'y' : 'n';
}

void qdslog(bool islog, int32_t logun, std::string_view outch, std::string& errmes) {
  trace_scope ts("QDSLOG");
  if (!islog) {
    // Leaves the unit entry alone and does not look at outch, so switching off works with any word
    // there.
    con(19) = 'n';
    return;
  }
  cni(3) = logun;
  const std::string_view w = rtrim(outch);
  // Only these two letters are stored, the same two for which qdlog returns a unit number.
  if (w == "l" || w == "b") {
    con(19) = w[0];
  } else {
    errmes = "E-Unexpected OUTCH";
    error_stop("QDSLOG", errmes, error_class::program);
  }
}

void qdsstp(bool isstop) {
  trace_scope ts("QDSSTP");
  con(21) = isstop ? 'y' : 'n';
}

void qdsrpt(bool isrpt, int32_t rptun, std::string& /*errmes*/) {
  trace_scope ts("QDSRPT");
  if (isrpt) {
    // Entry 5 goes with letter 23, the pair that qdrpt reads.
    cni(5) = rptun;
    con(23) = 'y';
  } else {
    con(23) = 'n';
  }
}

void qdswer(bool iswerr, std::string& /*errmes*/) {
  trace_scope ts("QDSWER");
  con(25) = iswerr ? 'y' : 'n';
}

void qdspvi(int32_t prveri) {
  trace_scope ts("QDSPVI");
  // Stored without a check; qdpvi deals with negative values when reading.
  cni(15) = prveri;
}

// ---------------------------------------------------------------- files to delete

void qddfro(std::string_view action, bool& dfro, int32_t& dfroun, std::string& drofil,
            std::string& errmes) {
  trace_scope ts("QDDFRO");
  const std::string_view a = rtrim(action);
  // The first character of the action chooses store ('s') or query ('?'), the second one of two
  // sets: 'o' uses letter 20, unit entry 6 and drofl; 'e' uses letter 22, unit entry 7 and drefl.
  const bool after_ok = a == "so" || a == "?o";
  if (a == "so" || a == "se") {
    const int pos = after_ok ? 20 : 22;
    std::string& name = after_ok ? qdrun.drofl : qdrun.drefl;
    con(pos) = dfro ? 'y' : 'n';
    // With dfro true and unit 42, action "so" stores 'y' and 42, and a later "?o" returns both
    // with the name. With dfro false the entry becomes -1000, so no earlier unit number remains.
    cni(after_ok ? 6 : 7) = dfro ? dfroun : -1000;
    name = dfro ? fixed_field::fit(drofil, 512) : std::string(512, ' ');
  } else if (a == "?o" || a == "?e") {
    const int pos = after_ok ? 20 : 22;
    dfro = con(pos) == 'y';
    // The name is 512 blanks when nothing is set, matching the stored width. The unit entry is
    // returned in either case, so dfro decides whether it counts.
    drofil = dfro ? (after_ok ? qdrun.drofl : qdrun.drefl) : std::string(512, ' ');
    dfroun = cni(after_ok ? 6 : 7);
  } else if (!starts_with_e(errmes)) {
    // An unknown action changes nothing in the store, and it is reported only if errmes does not
    // already hold an error.
    error_stop("QDDFRO", "E-Unexpected ACTION " + std::string(action), error_class::program);
  }
}
