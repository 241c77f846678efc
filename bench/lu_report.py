#!/usr/bin/env python3
"""The sparse LU comparison: runs the BM_SparseLU cases of the benchmark program (or reads
the JSON output of an earlier run) and prints, per matrix, each solver's phase times,
fill, peak memory, backward error (for ours also after the driver's refinement, componentwise
and normwise) and our digest, then per phase (and for the analysis +
factorisation and the whole LU: analysis, factorisation and solve) the geometric mean
over the matrices of our time over each peer's and the largest single ratio, over all
matrices, per family, and over the small ones (n <= 1000) apart. The BLAS runs on one thread
(OPENBLAS_NUM_THREADS=1) unless the environment sets it, so that every solver runs on one
core.

  python3 bench/lu_report.py BUILD/bench/kopa_bench [--filter REGEX]
  python3 bench/lu_report.py --json FILE [--json FILE2]   # FILE2: a second build's digests
"""
import argparse
import json
import math
import os
import subprocess
import sys
import tempfile

PHASES = [("analyse_ms", "analyse"), ("analyse_kept_ms", "ana kept"), ("reanalyse_ms", "reanalyse"), ("factor_ms", "factor"),
          ("refactor_ms", "refactor"), ("solve_ms", "solve")]
# Our phase against the peer's phase of the same work; our analysis in kept work objects
# and with reuse against the peers' only analysis.
RATIOS = [("analyse", "analyse_ms", "analyse_ms"), ("ana kept", "analyse_kept_ms", "analyse_ms"),
          ("reanalyse", "reanalyse_ms", "analyse_ms"),
          ("factor", "factor_ms", "factor_ms"), ("refactor", "refactor_ms", "refactor_ms"),
          ("solve", "solve_ms", "solve_ms"),
          ("ana+fact", ("analyse_ms", "factor_ms"), ("analyse_ms", "factor_ms")),
          ("kept+fact", ("analyse_kept_ms", "factor_ms"), ("analyse_ms", "factor_ms")),
          ("whole", ("analyse_ms", "factor_ms", "solve_ms"), ("analyse_ms", "factor_ms", "solve_ms"))]
SMALL = 1000
OURS = "ours"


def run_benchmarks(binary, pattern):
    fd, out = tempfile.mkstemp(suffix=".json")
    os.close(fd)
    try:
        env = dict(os.environ)
        env.setdefault("OPENBLAS_NUM_THREADS", "1")
        subprocess.run([binary, "--benchmark_filter=" + pattern, "--benchmark_out=" + out,
                        "--benchmark_out_format=json"], check=False, stdout=subprocess.DEVNULL, env=env)
        with open(out) as f:
            return json.load(f)
    finally:
        os.remove(out)


def cases(data):
    """{matrix: {solver: counters}} in the order of the run."""
    table = {}
    for b in data.get("benchmarks", []):
        parts = b["name"].split("/")
        if len(parts) < 4 or parts[0] != "BM_SparseLU":
            continue
        matrix, solver = parts[1] + "/" + parts[2], parts[3]
        row = dict(b)
        if b.get("label", "").startswith("digest="):
            row["digest"] = b["label"][len("digest="):]
        if b.get("error_occurred"):
            row = {"error": b.get("error_message", "failed")}
        table.setdefault(matrix, {})[solver] = row
    return table


def cell(v, fmt):
    return "-" if v is None else format(v, fmt)


def print_matrix(matrix, solvers):
    print(f"\n{matrix}" + (f"  (nnz {int(next(iter(solvers.values())).get('nnz', 0))})"
                            if any("nnz" in s for s in solvers.values()) else ""))
    head = f"{'solver':<9}" + "".join(f"{name:>11}" for _, name in PHASES)
    print(head + f"{'fill':>12}{'peak MB':>10}{'berr':>10}{'berr ref':>10}{'nberr ref':>10}  digest")
    for solver, c in solvers.items():
        if "error" in c:
            print(f"{solver:<9} failed: {c['error']}")
            continue
        line = f"{solver:<9}" + "".join(f"{cell(c.get(k), '.3f'):>11}" for k, _ in PHASES)
        line += f"{cell(c.get('fill'), '.0f'):>12}{cell(c.get('peak_mb'), '.1f'):>10}{cell(c.get('berr'), '.1e'):>10}"
        line += f"{cell(c.get('berr_refined'), '.1e'):>10}{cell(c.get('nberr_refined'), '.1e'):>10}"
        line += "  " + c.get("digest", "")
        print(line)


def value(counters, key):
    """A counter, or the sum of several (None when one is missing)."""
    keys = key if isinstance(key, tuple) else (key,)
    vals = [counters.get(k) for k in keys]
    return None if any(v is None for v in vals) else sum(vals)


def print_ratios(table, title):
    peers = []
    for solvers in table.values():
        for s in solvers:
            if s != OURS and s not in peers:
                peers.append(s)
    print(f"\nours / peer, {title}: geometric mean over the matrices (largest single ratio, its matrix)")
    width = 16 + max(len(m) for m in table)
    print((f"{'phase':<11}" + "".join("  " + p.ljust(width) for p in peers)).rstrip())
    for name, ours_key, peer_key in RATIOS:
        line = f"{name:<11}"
        any_ratio = False
        for p in peers:
            ratios = []
            for matrix, solvers in table.items():
                o, q = value(solvers.get(OURS, {}), ours_key), value(solvers.get(p, {}), peer_key)
                if o is not None and q is not None and o > 0 and q > 0:
                    ratios.append((o / q, matrix))
            if ratios:
                any_ratio = True
                g = math.exp(sum(math.log(r) for r, _ in ratios) / len(ratios))
                worst, where = max(ratios)
                line += "  " + f"{g:.2f} ({worst:.2f}, {where})".ljust(width)
            else:
                line += "  " + "-".ljust(width)
        if any_ratio:
            print(line.rstrip())


def print_digests(table, other):
    """Our digests against a second build's: the matrices whose pivots or factors differ."""
    differ = [m for m, s in table.items()
              if m in other and s.get(OURS, {}).get("digest") != other[m].get(OURS, {}).get("digest")]
    same = sum(1 for m in table if m in other) - len(differ)
    print(f"\ndigests: {same} the same, {len(differ)} different" + (": " + ", ".join(differ) if differ else ""))


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("binary", nargs="?", help="the kopa_bench program")
    ap.add_argument("--filter", default="BM_SparseLU/", help="cases to run (a benchmark filter)")
    ap.add_argument("--json", action="append", help="read this JSON output instead of running; "
                    "a second one is another build's, whose digests are compared")
    a = ap.parse_args()
    other = None
    if a.json:
        with open(a.json[0]) as f:
            data = json.load(f)
        if len(a.json) > 1:
            with open(a.json[1]) as f:
                other = cases(json.load(f))
    elif a.binary:
        data = run_benchmarks(a.binary, a.filter)
    else:
        ap.error("give the benchmark program or --json")
    table = cases(data)
    if not table:
        print("no BM_SparseLU results", file=sys.stderr)
        return 1
    print("times in ms (medians after a warm-up); fill: entries of L and U; berr: backward error")
    for matrix, solvers in table.items():
        print_matrix(matrix, solvers)
    print_ratios(table, "all")
    families = []
    for m in table:
        if m.split("/")[0] not in families:
            families.append(m.split("/")[0])
    for fam in families:
        print_ratios({m: s for m, s in table.items() if m.split("/")[0] == fam}, fam)
    small = {m: s for m, s in table.items() if int(m.split("/")[1]) <= SMALL}
    if small:
        print_ratios(small, f"n <= {SMALL}")
    if other is not None:
        print_digests(table, other)
    return 0


if __name__ == "__main__":
    sys.exit(main())
