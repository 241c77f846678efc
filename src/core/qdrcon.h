// The run-control store: 128 one-letter settings (QDRCON) and 50 integers (QDRCNI) with
// a getter and setter for each setting. Positions are 1-based as the store documents them.
// Every routine here stops on failure.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

struct qdrun_t {
  std::array<char, 129> QDRCON;      // index 0 unused
  std::array<int32_t, 51> QDRCNI;    // index 0 unused
  std::string drofl;                 // file to delete after a run without error (512)
  std::string drefl;                 // file to delete after a run with an error (512)
  std::string dupfil;                // first file found with duplicate headers (512)
  qdrun_t() { reset(); }
  // The start-up fill: every letter '?' and every integer -1.
  void reset() {
    QDRCON.fill('?');
    QDRCNI.fill(-1);
    drofl.assign(512, ' ');
    drefl.assign(512, ' ');
    dupfil.assign(512, ' ');
  }
};
extern qdrun_t qdrun;

// The start-up fill (qdrun.reset()) followed by the defaults of every setting, in the
// order the start-up routine writes them. prveri is the program version integer.
void qdrcon_startup_defaults(int32_t prveri);

// Getters. A getter that meets a letter it does not expect hands out false (or 'n') and
// either stops, or resets the letter to 'n' and stops unless errmes already begins with
// 'E' (qdrec prints an error-return line instead of stopping).
// Returns its status in errmes.
void qdrec(bool& isrec, std::string& errmes);
void qdfprt(bool& fullp, std::string& errmes);
void qdcmdf(bool& iscmdf, std::string& errmes);
void qdsil(bool& issil, std::string& errmes);
void qdsti(char& issti, int32_t& stiun, std::string& errmes);
void qdtlf(bool& testlf, std::string& errmes);
void qdsif(bool& sif, int32_t& sifun, std::string& errmes);
void qdclf(bool& convlf, bool& echcon, std::string& errmes);
// eha must be 5 long: receives "on", "off" or "local", blank-padded to 5.
void qdeha(std::string& eha, std::string& errmes);
void qdefo(bool& efo, std::string& errmes);
void qdeci(bool& eci, std::string& errmes);
void qdlog(char& logch, int32_t& logun, std::string& errmes);
void qdistp(bool& isstop);
void qdrpt(bool& isrpt, int32_t& rptun, std::string& errmes);
void qdpvi(int32_t& prveri, std::string& errmes);
// The program tag followed by blanks to abbrev's length (at least 1).
void qdapn(std::string& abbrev);

// Setters.
void qdsrec(bool isrec, std::string& errmes);
void qdsapn(std::string_view abbrev);
void qdsscc(bool iscon, std::string& errmes);
void qdsfpr(bool isfpr, std::string& errmes);
void qdscmf(bool iscmdf, std::string& errmes);
void qdssil(bool issil, std::string& errmes);
void qdssti(std::string_view issti, int32_t stiun, std::string& errmes);
void qdstlf(bool testlf, std::string& errmes);
void qdssif(bool sif, int32_t sifun, std::string& errmes);
void qdsclf(bool convlf, bool echcon, std::string& errmes);
void qdseha(std::string_view eha, std::string& errmes);
void qdsefo(bool efo, std::string& errmes);
void qdseci(bool eci, std::string& errmes);
void qdslog(bool islog, int32_t logun, std::string_view outch, std::string& errmes);
void qdsstp(bool isstop);
void qdsrpt(bool isrpt, int32_t rptun, std::string& errmes);
void qdswer(bool iswerr, std::string& errmes);
void qdspvi(int32_t prveri);

// Files to delete at the end: actions "so", "se" (set) and "?o", "?e" (get). A name is
// kept as a 512-character blank-padded field; "?o" and "?e" hand it out that way.
void qddfro(std::string_view action, bool& dfro, int32_t& dfroun, std::string& drofil,
            std::string& errmes);

// Duplicate-header policy and record: actions "s" (set), "o" (an occurrence on unit
// dupun), "?" (query), "m" (end-of-run block). Letters are handed out blank-padded to
// the argument's length (at least 1). Under policy 'd' an occurrence deletes the file on
// dupun before the run stops; under policy 'i' the end-of-run block is not printed.
void qddphs(std::string_view action, std::string& dupfat, std::string& dupocc, int32_t& dupun,
            std::string& errmes);
