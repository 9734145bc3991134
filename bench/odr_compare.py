#!/usr/bin/env python3
"""karvo24 against scipy.odr, scipy.sparse and numpy, side by side.

    bench/odr_compare.py [--build DIR] [--sizes 6,8] [--rounds N] [--problem NAME]...

For every Float size (default the 6- and the 8-byte build, DIR/bench/bench_fit_<size>)
and every problem (default York's ten points, straight lines of 50 to 4000
points, ellipses of 1000 and 4000 points and the general form with 1000
coordinates), karvo24 is timed on one thread and on all cores (bench_fit
--threads), each row saying how many, and every peer on one process as it
comes. The fits go in rounds (default 5), each round one karvo24 fit of
each thread count and one fit of every peer in turn, so that a change of the
machine's load meets all alike; medians are compared (ratio = peer /
karvo24, above 1 when karvo24 is faster).

Peers:
- straight line and implicit ellipse: scipy.odr with numeric and with
  analytic derivatives, first as a user calls it (ODRPACK's default
  tolerances: sstol eps^(1/2), partol eps^(2/3) explicit and eps^(1/3)
  implicit), then held to karvo24's stop precision (sstol = partol = the
  build's precision: 1E-11 for the 6-byte build, 1E-15 for the 8-byte one);
- general form (two functions through every point, an entire banded input
  covariance matrix): a Gauss-Helmert iteration with B, S and B S B^T in
  scipy.sparse and a sparse LU factorisation (splu), and one with B S B^T
  as a dense numpy matrix and a dense Cholesky factor; both stop at
  karvo24's precision.

A peer's time counts only when it converged and its parameters lie within
1E-3 of karvo24's standard deviations of karvo24's; otherwise the row says
why it was dropped and prints both solutions. karvo24's memory is the peak
resident memory (VmHWM) that bench_fit reads of itself. At the end a
markdown table of the first block and the status of the speed targets are
printed.
"""
import argparse
import contextlib
import datetime
import io
import os
import subprocess
import sys
import tempfile
import time

import numpy as np

# ---------------------------------------------------------------- parsing --


def parse_fit_line(line):
    """A 'problem ...' line of bench_fit: a dict of its fields; 'times' and
    'params' are lists of floats, the counts ints."""
    words = line.split()
    if not words or words[0] != "problem":
        return None
    out = {"name": words[1]}
    i = 2
    lists = {"times", "params", "load"}
    keys = {"kind", "eq", "n", "iterations", "ok", "threads", "min", "median", "peak_rss_kb", "ginf_s", "refused",
            "unknown"}
    while i < len(words):
        key = words[i]
        i += 1
        if key in lists:
            vals = []
            while i < len(words) and words[i] not in keys and words[i] not in lists:
                vals.append(float(words[i]))
                i += 1
            out[key] = vals
        elif key in keys:
            val = words[i] if i < len(words) else ""
            i += 1
            if key == "kind":
                out[key] = val
            elif key in ("min", "median", "ginf_s"):
                out[key] = float(val)
            else:
                try:
                    out[key] = int(val)
                except ValueError:
                    out[key] = val
    return out


def read_problem(path):
    """The problem file bench_fit --out writes."""
    info = {"connection": []}
    with open(path) as f:
        lines = f.read().splitlines()
    i = 0
    while i < len(lines):
        words = lines[i].split()
        i += 1
        if not words:
            continue
        key = words[0]
        if key == "points":
            info["rows"] = np.array([list(map(float, l.split())) for l in lines[i:] if l.strip()])
            break
        if key == "connection":
            info["connection"].append([int(w) for w in words[1:]])
        elif key == "kind":
            info[key] = words[1]
        else:
            vals = [float(w) for w in words[1:]]
            info[key] = vals if len(vals) != 1 else vals[0]
    return info


def odr_counts(iwork, nq, np_, m):
    """(iterations, function evaluations) of an ODRPACK run from its integer
    work array: the positions follow the layout of ODRPACK's DIWINF (0-based
    here): MSGB, MSGD, IFIX2, ISTOP, ... MAXIT, NITER, NFEV."""
    istop = (nq * np_ + 1) + (nq * m + 1) + np_
    return int(iwork[istop + 12]), int(iwork[istop + 13])


CONVERGED = ("Sum of squares convergence", "Parameter convergence",
             "Both sum of squares and parameter convergence")


def odr_failure(stopreason):
    """Why a scipy.odr fit failed ('' when it converged)."""
    reasons = [r for r in stopreason if r not in CONVERGED]
    return "; ".join(reasons) if reasons or not stopreason else ""


def median(values):
    v = sorted(values)
    n = len(v)
    return 0.0 if n == 0 else v[n // 2] if n % 2 else (v[n // 2 - 1] + v[n // 2]) / 2


# The precision of karvo24's stop rule in each build (bench_fit writes it to
# the problem file too; this is for files without it).
PRECISION = {4: 5e-7, 6: 1e-11, 8: 1e-15}
# A peer's solution counts when every parameter is this close to karvo24's,
# in karvo24's standard deviations.
AGREEMENT_SIGMAS = 1e-3


def agreement(karvo_params, karvo_sigmas, peer_params):
    """The largest |peer - karvo24| / karvo24's sigma over the parameters."""
    ka = np.asarray(karvo_params, dtype=float)
    ks = np.asarray(karvo_sigmas, dtype=float)
    pa = np.asarray(peer_params, dtype=float)
    if ka.shape != pa.shape:
        return float("inf")
    with np.errstate(divide="ignore", invalid="ignore"):
        dev = np.where(ks > 0, np.abs(pa - ka) / ks, np.where(pa == ka, 0.0, np.inf))
    return float(np.max(dev)) if dev.size else 0.0


def verdict(failure, deviation):
    """'' when a peer's time counts, else the reason it is dropped."""
    if failure:
        return "did not converge: " + failure
    if not deviation <= AGREEMENT_SIGMAS:
        return "lands %.2g sigma from karvo24's solution (limit %g)" % (deviation, AGREEMENT_SIGMAS)
    return ""


def odr_tolerances(kind, matched, precision):
    """The sstol and partol keyword arguments of a scipy.odr call: none (the
    defaults) as a user calls it, else karvo24's stop precision for both."""
    del kind  # the defaults depend on it inside ODRPACK only
    return {"sstol": precision, "partol": precision} if matched else {}


# ------------------------------------------------------------------ peers --


def odr_line(p, analytic, tolerances):
    from scipy import odr
    rows = p["rows"]
    x, y, sx, sy = rows[:, 0], rows[:, 1], rows[:, 2], rows[:, 3]
    if analytic:
        model = odr.Model(lambda b, t: b[0] + b[1] * t,
                          fjacb=lambda b, t: np.vstack([np.ones_like(t), t]),
                          fjacd=lambda b, t: np.full_like(t, b[1]))
    else:
        model = odr.Model(lambda b, t: b[0] + b[1] * t)
    fit = odr.ODR(odr.RealData(x, y, sx=sx, sy=sy), model, beta0=p["initial"], maxit=1000, **tolerances)
    if analytic:
        fit.set_job(deriv=3)
    t0 = time.perf_counter()
    out = fit.run()
    seconds = time.perf_counter() - t0
    it, nfev = odr_counts(out.iwork, 1, 2, 1)
    return {"beta": out.beta, "seconds": seconds, "chi2": out.sum_square, "iterations": it, "nfev": nfev,
            "failure": odr_failure(out.stopreason)}


def odr_ellipse(p, analytic, tolerances):
    from scipy import odr
    rows = p["rows"]
    xy = rows[:, 0:2].T
    w = 1.0 / rows[:, 2:4].T ** 2

    def f(b, t):
        u, v = t[0] - b[0], t[1] - b[1]
        return b[2] * u * u + 2 * b[3] * u * v + b[4] * v * v - 1

    def fjacb(b, t):
        u, v = t[0] - b[0], t[1] - b[1]
        return np.vstack([-2 * (b[2] * u + b[3] * v), -2 * (b[3] * u + b[4] * v), u * u, 2 * u * v, v * v])

    def fjacd(b, t):
        u, v = t[0] - b[0], t[1] - b[1]
        return np.vstack([2 * (b[2] * u + b[3] * v), 2 * (b[3] * u + b[4] * v)])

    model = odr.Model(f, fjacb=fjacb, fjacd=fjacd, implicit=True) if analytic else odr.Model(f, implicit=True)
    fit = odr.ODR(odr.Data(xy, 1, wd=w), model, beta0=p["initial"], maxit=1000, **tolerances)
    if analytic:
        fit.set_job(deriv=3)
    t0 = time.perf_counter()
    out = fit.run()
    seconds = time.perf_counter() - t0
    it, nfev = odr_counts(out.iwork, 1, 5, 2)
    return {"beta": out.beta, "seconds": seconds, "chi2": out.sum_square, "iterations": it, "nfev": nfev,
            "failure": odr_failure(out.stopreason)}


def general_parts(p):
    """The pieces of the general problem: x2 = a1 + a2 x1 and x3 = a3 + a4 x1
    through every point, covariance S (variances, and the covariance of the
    x2 of neighbouring points): the observations, S as (rows, cols, values)
    and the two columns of B's non-zeros in each row."""
    rows = p["rows"]
    m = rows.shape[0]
    obs = rows[:, 0:3].reshape(-1)
    c = p.get("neighbour_x2_cov", 0.0)
    var = (rows[:, 3:6] ** 2).reshape(-1)
    n = obs.size
    i = np.arange(m - 1)
    si = np.concatenate([np.arange(n), 3 * i + 1, 3 * (i + 1) + 1])
    sj = np.concatenate([np.arange(n), 3 * (i + 1) + 1, 3 * i + 1])
    sv = np.concatenate([var, np.full(m - 1, c), np.full(m - 1, c)])
    idx = np.arange(m)
    col = np.concatenate([np.stack([3 * idx, 3 * idx + 1], 1), np.stack([3 * idx, 3 * idx + 2], 1)])
    return m, obs, (si, sj, sv), col


def gauss_helmert(p, precision, solver, max_iterations=100):
    """The Gauss-Helmert iteration of the general form with karvo24's stop
    rule (every parameter step and the change of chi^2 within the precision,
    relative); solver(B, S, A) answers the factor of B S B^T as a function
    that solves with it, and S B^T."""
    m, obs, (si, sj, sv), col = general_parts(p)
    n = obs.size
    a = np.array(p["initial"], dtype=float)
    t0 = time.perf_counter()
    v = np.zeros(n)
    chi2 = 0.0
    for it in range(1, max_iterations + 1):
        x = (obs + v).reshape(m, 3)
        F = np.concatenate([a[0] + a[1] * x[:, 0] - x[:, 1], a[2] + a[3] * x[:, 0] - x[:, 2]])
        A = np.zeros((2 * m, 4))
        A[:m, 0], A[:m, 1], A[m:, 2], A[m:, 3] = 1, x[:, 0], 1, x[:, 0]
        val = np.concatenate([np.stack([np.full(m, a[1]), -np.ones(m)], 1),
                              np.stack([np.full(m, a[3]), -np.ones(m)], 1)])
        solve, SBt, Bmul = solver(val, col, (si, sj, sv), n)
        w = Bmul(v) - F
        MA = solve(A)
        N = np.linalg.inv(A.T @ MA)
        da = N @ (MA.T @ w)
        v = SBt @ solve(w - A @ da)
        a = a + da
        r = Bmul(v)
        chi2_new = float(r @ solve(r))
        done = abs(chi2_new - chi2) <= precision * chi2_new and np.all(np.abs(da) <= precision * np.abs(a))
        chi2 = chi2_new
        if done:
            break
    return {"beta": a, "seconds": time.perf_counter() - t0, "chi2": chi2, "iterations": it, "nfev": it,
            "failure": "" if it < max_iterations else "no convergence in %d iterations" % max_iterations}


def sparse_solver(val, col, s, n):
    """B, S and B S B^T in scipy.sparse; B S B^T factored by splu."""
    from scipy import sparse
    from scipy.sparse.linalg import splu
    e = val.shape[0]
    B = sparse.csr_matrix((val.reshape(-1), col.reshape(-1), np.arange(0, 2 * e + 1, 2)), shape=(e, n))
    S = sparse.csr_matrix((s[2], (s[0], s[1])), shape=(n, n))
    SBt = (S @ B.T).tocsr()
    lu = splu((B @ SBt).tocsc())
    return (lambda rhs: lu.solve(np.asarray(rhs, dtype=float))), SBt, (lambda x: B @ x)


def dense_solver(val, col, s, n):
    """S and B S B^T as dense numpy matrices (B S B^T formed from the two
    non-zeros of each row of B), factored by a dense Cholesky."""
    from scipy.linalg import cho_factor, cho_solve
    e = val.shape[0]
    S = np.zeros((n, n))
    S[s[0], s[1]] = s[2]
    SB = np.zeros((n, e))
    for t in range(2):
        SB += S[:, col[:, t]] * val[:, t]
    M = val[:, 0][:, None] * SB[col[:, 0], :] + val[:, 1][:, None] * SB[col[:, 1], :]
    factor = cho_factor(M, lower=True)
    return ((lambda rhs: cho_solve(factor, rhs)), SB,
            (lambda x: val[:, 0] * x[col[:, 0]] + val[:, 1] * x[col[:, 1]]))


def peers(kind, matched, precision):
    """(label, fit) of the peers of a kind of problem."""
    tol = odr_tolerances(kind, matched, precision)
    how = ("stop %g" % precision) if matched else "default tolerances"
    if kind == "line":
        return [("scipy.odr numeric, " + how, lambda p: odr_line(p, False, tol)),
                ("scipy.odr analytic, " + how, lambda p: odr_line(p, True, tol))]
    if kind == "ellipse":
        return [("scipy.odr numeric, " + how, lambda p: odr_ellipse(p, False, tol)),
                ("scipy.odr analytic, " + how, lambda p: odr_ellipse(p, True, tol))]
    if not matched:
        return []  # the general form has no default: its peers stand in the matched block
    return [("scipy.sparse splu, stop %g" % precision, lambda p: gauss_helmert(p, precision, sparse_solver)),
            ("numpy dense Cholesky, stop %g" % precision, lambda p: gauss_helmert(p, precision, dense_solver))]


# ----------------------------------------------------------------- output --


def markdown_table(rows):
    """The rows (dicts) as a markdown table."""
    head = ["build", "problem", "karvo24, 1 thread", "karvo24, %s threads" % rows[0]["cores"] if rows else "",
            "peak memory", "peer", "peer (1 thread)", "ratio vs 1 thread", "ratio vs all cores"]
    out = ["| " + " | ".join(head) + " |", "|" + "---|" * len(head)]
    for r in rows:
        if r["dropped"]:
            ratio1 = ratio_n = "dropped: " + r["dropped"]
            ratio_n = "-"
        else:
            ratio1 = "%.2f" % (r["peer_s"] / r["karvo1_s"])
            ratio_n = "%.2f" % (r["peer_s"] / r["karvon_s"])
        out.append("| %d-byte | %s | %s | %s | %.1f MB | %s | %s | %s | %s |" % (
            r["size"], r["problem"], seconds_text(r["karvo1_s"]), seconds_text(r["karvon_s"]),
            r["karvo_kb"] / 1024.0, r["peer"], seconds_text(r["peer_s"]), ratio1, ratio_n))
    return "\n".join(out)


def seconds_text(s):
    if s is None:
        return "-"
    return "%.2f ms" % (1e3 * s) if s < 0.1 else "%.3f s" % s


def cpu_model():
    """The model name lscpu gives, or /proc/cpuinfo's."""
    try:
        text = subprocess.run(["lscpu"], capture_output=True, text=True, check=True).stdout
    except (OSError, subprocess.CalledProcessError):
        text = ""
    for line in text.splitlines():
        if line.startswith("Model name:"):
            return line.split(":", 1)[1].strip()
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return "unknown CPU"


def blas_in_use():
    """The BLAS numpy runs on: threadpoolctl's view when it is installed,
    else the libraries loaded into this process, else numpy's build config."""
    a = np.ones((64, 64))
    a @ a
    try:
        from threadpoolctl import threadpool_info
        return "; ".join("%s %s (%s threads)" % (i.get("internal_api"), i.get("version"), i.get("num_threads"))
                         for i in threadpool_info())
    except ImportError:
        pass
    try:
        with open("/proc/self/maps") as f:
            libs = sorted({l.split()[-1] for l in f if "blas" in l.lower() or "lapack" in l.lower()})
        if libs:
            return ", ".join(libs)
    except OSError:
        pass
    buf = io.StringIO()
    with contextlib.redirect_stdout(buf):
        np.show_config()
    return " ".join(buf.getvalue().split())[:200]


def load():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


# ------------------------------------------------------------------- runs --


def karvo_fit(exe, name, threads, out_dir=None):
    """One bench_fit process of 3 fits on `threads` threads: its result line;
    the first fit of a process starts the threads and meets fresh memory, so
    a round takes the median of the other two (warm, as the peers' fits are)."""
    cmd = [exe, "--problem", name, "--repeats", "3", "--threads", str(threads)]
    if out_dir:
        cmd += ["--out", out_dir]
    text = subprocess.run(cmd, check=True, capture_output=True, text=True).stdout
    for line in text.splitlines():
        fit = parse_fit_line(line)
        if fit:
            return fit
    raise RuntimeError("no result from " + " ".join(cmd) + ":\n" + text)


def compare(exe, size, name, rounds, cores):
    """Both blocks of one problem: a list of rows, and the karvo24 times."""
    with tempfile.TemporaryDirectory() as tmp:
        first = karvo_fit(exe, name, cores, tmp)
        p = read_problem(os.path.join(tmp, name + ".dat"))
    kind = p["kind"]
    precision = p.get("karvo_precision", PRECISION[size])
    blocks = [(False, peers(kind, False, precision)), (True, peers(kind, True, precision))]
    every = [(matched, label, fit) for matched, ps in blocks for label, fit in ps]
    for _, _, fit in every:
        fit(p)  # once before the rounds, as karvo24's first fit of each process does not count
    times = {1: [], cores: []}
    kb = {1: [], cores: []}
    results = {label: [] for _, label, _ in every}
    for _ in range(rounds):
        for threads in (1, cores):
            fit = karvo_fit(exe, name, threads)
            times[threads].append(median(fit["times"][1:]))
            kb[threads].append(fit.get("peak_rss_kb", 0))
        for _, label, fit in every:
            results[label].append(fit(p))
    k1, kn = median(times[1]), median(times[cores])
    print("%d-byte  %-14s karvo24 %d iterations, stop %g%s" % (size, name, first["iterations"], precision,
                                                                 "" if first["ok"] else "  (run failed)"))
    print("        %-44s median %s, min %s, peak memory %.1f MB" % (
        "karvo24, 1 thread", seconds_text(k1), seconds_text(min(times[1])), max(kb[1]) / 1024.0))
    print("        %-44s median %s, min %s, peak memory %.1f MB" % (
        "karvo24, %d threads" % cores, seconds_text(kn), seconds_text(min(times[cores])), max(kb[cores]) / 1024.0))
    rows = []
    for matched, label, _ in every:
        runs = results[label]
        secs = [r["seconds"] for r in runs]
        last = runs[-1]
        failures = sorted({r["failure"] for r in runs if r["failure"]})
        dev = agreement(p["karvo_params"], p["karvo_sigmas"], last["beta"])
        dropped = verdict("; ".join(failures), dev)
        ps = median(secs)
        line = "        %-44s median %s, %d iterations, %d evaluations, %.1e sigma off" % (
            label + " (1 thread)", seconds_text(ps), last["iterations"], last["nfev"], dev)
        if dropped:
            line += "\n        %-44s NOT COUNTED: %s\n        %-44s karvo24 %s\n        %-44s peer    %s" % (
                "", dropped, "", " ".join("%.10g" % v for v in p["karvo_params"]), "",
                " ".join("%.10g" % v for v in last["beta"]))
        else:
            line += ", ratio %.2f vs 1 thread, %.2f vs %d threads" % (ps / k1, ps / kn, cores)
        print(line)
        rows.append({"size": size, "problem": name, "kind": kind, "matched": matched, "peer": label,
                     "peer_s": ps, "karvo1_s": k1, "karvon_s": kn, "karvo_kb": max(kb[1] + kb[cores]),
                     "cores": cores, "dropped": dropped})
    if not every:
        rows.append({"size": size, "problem": name, "kind": kind, "matched": False, "peer": "-", "peer_s": None,
                     "karvo1_s": k1, "karvon_s": kn, "karvo_kb": max(kb[1] + kb[cores]), "cores": cores,
                     "dropped": "no peer"})
    sys.stdout.flush()
    return rows


def targets(rows):
    """The speed targets' status lines from the rows."""
    out = []

    def find(size, problem, peer_prefix=None, matched=False):
        for r in rows:
            if r["size"] == size and r["problem"] == problem and r["matched"] == matched and (
                    peer_prefix is None or r["peer"].startswith(peer_prefix)):
                return r
        return None

    r = find(8, "line_m4000", "scipy.odr numeric")
    if r and r["dropped"]:
        out.append("8-byte line m = 4000: not judged, scipy.odr default numeric " + r["dropped"])
    elif r:
        ratio_n, ratio_1 = r["peer_s"] / r["karvon_s"], r["peer_s"] / r["karvo1_s"]
        out.append("8-byte line m = 4000, all cores vs scipy.odr default numeric: ratio %.2f (target >= 1.0): %s"
                   % (ratio_n, "met" if ratio_n >= 1.0 else "NOT met"))
        out.append("8-byte line m = 4000, one thread vs scipy.odr default numeric: ratio %.2f (target >= 0.2): %s"
                   % (ratio_1, "met" if ratio_1 >= 0.2 else "NOT met"))
    for size in sorted({r["size"] for r in rows}):
        r = find(size, "ellipse_m4000", "scipy.odr numeric")
        if r and r["dropped"]:
            out.append("%d-byte ellipse m = 4000: not judged, scipy.odr default numeric %s" % (size, r["dropped"]))
        elif r:
            ratio = r["peer_s"] / r["karvon_s"]
            out.append("%d-byte ellipse m = 4000, all cores vs scipy.odr default numeric: ratio %.1f (target >= 10): %s"
                       % (size, ratio, "met" if ratio >= 10 else "NOT met"))
        g = [x for x in rows if x["size"] == size and x["problem"] == "general_n1000"]
        if g:
            t = g[0]["karvon_s"]
            out.append("%d-byte general n = 1000, all cores: %s (target <= 0.1 s): %s"
                       % (size, seconds_text(t), "met" if t <= 0.1 else "NOT met"))
        small = {}
        for x in rows:
            if x["size"] == size and x["problem"] in ("york", "line_m10", "line_m50", "line_m100", "line_m200"):
                small[x["problem"]] = (x["karvo1_s"], x["karvon_s"])
        for problem, (t1, tn) in sorted(small.items()):
            out.append("%d-byte %s: one thread %s, all cores %s (target: all cores not slower): %s"
                       % (size, problem, seconds_text(t1), seconds_text(tn), "met" if tn <= t1 else "NOT met"))
    return out


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--build", default=os.path.join(os.path.dirname(here), "build-bench"))
    ap.add_argument("--sizes", default="6,8")
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--problem", action="append")
    args = ap.parse_args()
    names = args.problem or ["york", "line_m50", "line_m200", "line_m1000", "line_m4000", "ellipse_m1000",
                             "ellipse_m4000", "general_n1000"]
    cores = os.cpu_count() or 1
    machine = "%s, %d cores" % (cpu_model(), cores)
    print("machine: %s, load %s, %s" % (machine, load(), datetime.date.today().isoformat()))
    print("numpy %s, BLAS: %s" % (np.__version__, blas_in_use()))
    try:
        import scipy
        print("scipy %s (every peer runs on one thread)" % scipy.__version__)
    except ImportError:
        print("no scipy")
    rows = []
    for size in [int(s) for s in args.sizes.split(",")]:
        exe = os.path.join(args.build, "bench", "bench_fit_%d" % size)
        for name in names:
            rows += compare(exe, size, name, args.rounds, cores)
    print("machine: load %s" % load())
    print()
    print("Speed (%s; %s; medians of %d rounds):" % (machine, datetime.date.today().isoformat(), args.rounds))
    print()
    print(markdown_table([r for r in rows if not r["matched"] or r["kind"] == "general"]))
    print()
    print("At karvo24's stop precision:")
    print()
    print(markdown_table([r for r in rows if r["matched"]]))
    print()
    for line in targets(rows):
        print(line)


if __name__ == "__main__":
    main()
