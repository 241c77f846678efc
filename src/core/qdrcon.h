// The run-control store: 128 one-letter settings (QDRCON) and 50 integers (QDRCNI) with
// a getter and setter for each setting. Positions are 1-based as the store documents them.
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
  qdrun_t() { reset(); }
  // The start-up fill: every letter '?' and every integer -1.
  void reset() {
    QDRCON.fill('?');
    QDRCNI.fill(-1);
    drofl.assign(512, ' ');
    drefl.assign(512, ' ');
  }
};
extern qdrun_t qdrun;

// Getters.
void qdrec(bool& isrec, std::string& errmes);
void qdfprt(bool& fullp, std::string& errmes);
void qdcmdf(bool& iscmdf, std::string& errmes);
void qdsil(bool& issil, std::string& errmes);
void qdsti(char& issti, int32_t& stiun, std::string& errmes);
void qdtlf(bool& testlf, std::string& errmes);
void qdsif(bool& sif, int32_t& sifun, std::string& errmes);
void qdclf(bool& convlf, bool& echcon, std::string& errmes);
void qdeha(std::string& eha, std::string& errmes);   // eha: "on", "off" or "local", 5 long
void qdefo(bool& efo, std::string& errmes);
void qdeci(bool& eci, std::string& errmes);
void qdlog(char& logch, int32_t& logun, std::string& errmes);
void qdistp(bool& isstop);
void qdrpt(bool& isrpt, int32_t& rptun, std::string& errmes);
void qdpvi(int32_t& prveri, std::string& errmes);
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

// Files to delete at the end: actions "so", "se" (set) and "?o", "?e" (get).
void qddfro(std::string_view action, bool& dfro, int32_t& dfroun, std::string& drofil,
            std::string& errmes);

// Duplicate-header policy and record: actions "s" (set), "o" (an occurrence on unit
// dupun), "?" (query), "m" (end-of-run block).
void qddphs(std::string_view action, std::string& dupfat, std::string& dupocc, int32_t& dupun,
            std::string& errmes);
