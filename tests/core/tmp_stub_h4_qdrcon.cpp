// Temporary stand-in for the run-control store until it is merged. Weak, so that the
// real store wins wherever both are linked.
#include "core/qdrcon.h"

#define W __attribute__((weak))

// The state that the routines below share. QDRCON holds one-character switches and QDRCNI the unit
// numbers that go with them: 9 with 1, 11 with 2, 19 with 3, 20 with 6, 22 with 7 and 23 with 5. A
// setter and its getter must use the same pair.
W qdrun_t qdrun;

W void qdsstp(bool isstop) { qdrun.QDRCON[21] = isstop ? 'y' : 'n'; }
W void qdistp(bool& isstop) { isstop = qdrun.QDRCON[21] == 'y'; }
W void qdrec(bool& isrec, std::string&) { isrec = qdrun.QDRCON[1] == 'r'; }
W void qdsrec(bool isrec, std::string&) { qdrun.QDRCON[1] = isrec ? 'r' : 'n'; }
// A stored character other than 'u' or 'a' reads as 'n', and stiun then keeps the value the caller
// passed in.
W void qdsti(char& issti, int32_t& stiun, std::string&) {
  issti = qdrun.QDRCON[9] == 'u' || qdrun.QDRCON[9] == 'a' ? qdrun.QDRCON[9] : 'n';
  if (issti != 'n') stiun = qdrun.QDRCNI[1];
}
// The first character is read unchecked, so issti must not be empty. Switching off leaves the old
// unit number stored.
W void qdssti(std::string_view issti, int32_t stiun, std::string&) {
  qdrun.QDRCON[9] = issti[0];
  if (issti[0] != 'n') qdrun.QDRCNI[1] = stiun;
}
W void qdsif(bool& sif, int32_t& sifun, std::string&) {
  sif = qdrun.QDRCON[11] == 'y';
  if (sif) sifun = qdrun.QDRCNI[2];
}
W void qdssif(bool sif, int32_t sifun, std::string&) {
  qdrun.QDRCON[11] = sif ? 'y' : 'n';
  if (sif) qdrun.QDRCNI[2] = sifun;
}
W void qdlog(char& logch, int32_t& logun, std::string&) {
  logch = qdrun.QDRCON[19] == 'l' || qdrun.QDRCON[19] == 'b' ? qdrun.QDRCON[19] : 'n';
  if (logch != 'n') logun = qdrun.QDRCNI[3];
}
// outch is read only when islog is true and must then have a character. qdlog reports just 'l' and
// 'b' as on.
W void qdslog(bool islog, int32_t logun, std::string_view outch, std::string&) {
  if (islog) {
    qdrun.QDRCNI[3] = logun;
    qdrun.QDRCON[19] = outch[0];
  } else {
    qdrun.QDRCON[19] = 'n';
  }
}
W void qdsil(bool& issil, std::string&) { issil = qdrun.QDRCON[8] == 's'; }
W void qdssil(bool issil, std::string&) { qdrun.QDRCON[8] = issil ? 's' : 'n'; }
W void qdrpt(bool& isrpt, int32_t& rptun, std::string&) {
  isrpt = qdrun.QDRCON[23] == 'y';
  if (isrpt) rptun = qdrun.QDRCNI[5];
}
W void qdsrpt(bool isrpt, int32_t rptun, std::string&) {
  qdrun.QDRCON[23] = isrpt ? 'y' : 'n';
  if (isrpt) qdrun.QDRCNI[5] = rptun;
}
W void qdswer(bool iswerr, std::string&) { qdrun.QDRCON[25] = iswerr ? 'y' : 'n'; }
// Keeps the caller's length, with at least one character: a string of four with 'K' stored comes
// back as 'K' and three blanks.
W void qdapn(std::string& abbrev) {
  abbrev.assign(std::max<size_t>(1, abbrev.size()), ' ');
  abbrev[0] = qdrun.QDRCON[2];
}
W void qdsapn(std::string_view abbrev) { qdrun.QDRCON[2] = abbrev.empty() ? ' ' : abbrev[0]; }
// The first letter of action chooses storing ('s') or reading, the second the file ('o' or the
// other one), so two characters are needed. With "so", dfro true and unit 12, QDRCON[20] becomes
// 'y' and QDRCNI[6] becomes 12.
W void qddfro(std::string_view action, bool& dfro, int32_t& dfroun, std::string& drofil,
              std::string&) {
  const bool o = action[1] == 'o';
  const int pos = o ? 20 : 22, upos = o ? 6 : 7;
  std::string& saved = o ? qdrun.drofl : qdrun.drefl;
  if (action[0] == 's') {
    qdrun.QDRCON[pos] = dfro ? 'y' : 'n';
    // Reading hands this -1000 back in dfroun, unlike the getters above, which leave the unit
    // alone when the switch is off.
    qdrun.QDRCNI[upos] = dfro ? dfroun : -1000;
    saved = dfro ? drofil : std::string(512, ' ');
    // Names are held at exactly 512 characters, blank-padded or cut, so a name read back carries
    // trailing blanks.
    saved.resize(512, ' ');
  } else {
    dfro = qdrun.QDRCON[pos] == 'y';
    drofil = dfro ? saved : std::string(512, ' ');
    dfroun = qdrun.QDRCNI[upos];
  }
}
W void qddphs(std::string_view, std::string&, std::string&, int32_t&, std::string&) {}
