#!/usr/bin/env python3
"""karvo24 against scipy.odr and numpy, side by side.

    bench/odr_compare.py [--build DIR] [--sizes 6,8] [--rounds N] [--problem NAME]...

For every Float size (default the 6- and the 8-byte build, DIR/bench/bench_fit_<size>)
and every problem (default those of bench_fit), the fits are made in rounds
(default 7), each round one karvo24 fit and one fit of every peer in turn, so that
a change of the machine's load meets all alike; the minimum and the median of
each are printed, and the ratios of the medians (peer / karvo24, above 1 when
karvo24 is faster). The machine's core count and load are printed before and
after.

Peers: the straight line and the implicit ellipse with scipy.odr, with numeric
derivatives and with analytic ones (fjacb, fjacd, deriv=3); the general
problem (two functions through every point, an entire input covariance
matrix) with a numpy Gauss-Helmert iteration that forms B S B^T from the
sparsity of B and solves with Cholesky factors. Their iteration and function
evaluation counts are printed (scipy.odr: from out.iwork); a peer whose fit
fails (scipy.odr stopping for any reason but convergence) is left out of the
ratio, and why it stopped is printed.
"""
import argparse
import contextlib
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


# ------------------------------------------------------------------ peers --


def odr_line(p, analytic):
    from scipy import odr
    rows = p["rows"]
    x, y, sx, sy = rows[:, 0], rows[:, 1], rows[:, 2], rows[:, 3]
    if analytic:
        model = odr.Model(lambda b, t: b[0] + b[1] * t,
                          fjacb=lambda b, t: np.vstack([np.ones_like(t), t]),
                          fjacd=lambda b, t: np.full_like(t, b[1]))
    else:
        model = odr.Model(lambda b, t: b[0] + b[1] * t)
    fit = odr.ODR(odr.RealData(x, y, sx=sx, sy=sy), model, beta0=p["initial"], maxit=1000,
                  sstol=1e-15, partol=1e-15)
    if analytic:
        fit.set_job(deriv=3)
    t0 = time.perf_counter()
    out = fit.run()
    seconds = time.perf_counter() - t0
    it, nfev = odr_counts(out.iwork, 1, 2, 1)
    return {"beta": out.beta, "seconds": seconds, "chi2": out.sum_square, "iterations": it, "nfev": nfev,
            "failure": odr_failure(out.stopreason)}


def odr_ellipse(p, analytic):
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
    fit = odr.ODR(odr.Data(xy, 1, wd=w), model, beta0=p["initial"], maxit=1000, sstol=1e-15, partol=1e-15)
    if analytic:
        fit.set_job(deriv=3)
    t0 = time.perf_counter()
    out = fit.run()
    seconds = time.perf_counter() - t0
    it, nfev = odr_counts(out.iwork, 1, 5, 2)
    return {"beta": out.beta, "seconds": seconds, "chi2": out.sum_square, "iterations": it, "nfev": nfev,
            "failure": odr_failure(out.stopreason)}


def numpy_general(p, max_iterations=100):
    """x2 = a1 + a2 x1 and x3 = a3 + a4 x1 through every point, covariance S:
    the Gauss-Helmert iteration with B S B^T formed from the two non-zeros of
    each row of B, and every solve by the Cholesky factor of B S B^T."""
    from scipy.linalg import cho_factor, cho_solve
    rows = p["rows"]
    m = rows.shape[0]
    obs = rows[:, 0:3].reshape(-1)
    n = obs.size
    S = np.diag((rows[:, 3:6] ** 2).reshape(-1))
    c = p.get("neighbour_x2_cov", 0.0)
    for i in range(m - 1):
        S[3 * i + 1, 3 * (i + 1) + 1] = S[3 * (i + 1) + 1, 3 * i + 1] = c
    a = np.array(p["initial"], dtype=float)
    idx = np.arange(m)
    # Row e of B has its two non-zeros in columns col[e, 0..1].
    col = np.concatenate([np.stack([3 * idx, 3 * idx + 1], 1), np.stack([3 * idx, 3 * idx + 2], 1)])
    t0 = time.perf_counter()
    v = np.zeros(n)
    chi2 = 0.0
    evaluations = 0
    for it in range(1, max_iterations + 1):
        x = (obs + v).reshape(m, 3)
        F = np.concatenate([a[0] + a[1] * x[:, 0] - x[:, 1], a[2] + a[3] * x[:, 0] - x[:, 2]])
        evaluations += 1
        A = np.zeros((2 * m, 4))
        A[:m, 0], A[:m, 1], A[m:, 2], A[m:, 3] = 1, x[:, 0], 1, x[:, 0]
        val = np.concatenate([np.stack([np.full(m, a[1]), -np.ones(m)], 1),
                              np.stack([np.full(m, a[3]), -np.ones(m)], 1)])
        # (B S B^T)_ef = sum over the non-zeros j of e and k of f of B_ej S_jk B_fk.
        SB = np.zeros((n, 2 * m))  # S B^T from the two columns of S each row of B picks
        for t in range(2):
            SB += S[:, col[:, t]] * val[:, t]
        M = (val[:, 0][:, None] * SB[col[:, 0], :] + val[:, 1][:, None] * SB[col[:, 1], :])
        Bv = val[:, 0] * v[col[:, 0]] + val[:, 1] * v[col[:, 1]]
        w = Bv - F
        factor = cho_factor(M, lower=True)
        MA = cho_solve(factor, A)
        N = np.linalg.inv(A.T @ MA)
        da = N @ (MA.T @ w)
        v_new = SB @ cho_solve(factor, w - A @ da)
        a = a + da
        v = v_new
        r = val[:, 0] * v[col[:, 0]] + val[:, 1] * v[col[:, 1]]
        chi2_new = r @ cho_solve(factor, r)
        done = abs(chi2_new - chi2) <= 1e-15 * chi2_new and np.all(np.abs(da) <= 1e-15 * np.abs(a))
        chi2 = chi2_new
        if done:
            break
    return {"beta": a, "seconds": time.perf_counter() - t0, "chi2": chi2, "iterations": it, "nfev": evaluations,
            "failure": "" if it < max_iterations else "no convergence in %d iterations" % max_iterations}


def peers(kind):
    if kind == "line":
        return [("scipy.odr numeric", lambda p: odr_line(p, False)), ("scipy.odr analytic", lambda p: odr_line(p, True))]
    if kind == "ellipse":
        return [("scipy.odr numeric", lambda p: odr_ellipse(p, False)),
                ("scipy.odr analytic", lambda p: odr_ellipse(p, True))]
    return [("numpy sparse B S B^T, Cholesky", numpy_general)]


# ------------------------------------------------------------------- main --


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
            libs = sorted({l.split()[-1] for l in f if "blas" in l.lower()})
        if libs:
            return ", ".join(libs)
    except OSError:
        pass
    buf = io.StringIO()
    with contextlib.redirect_stdout(buf):
        np.show_config()
    return " ".join(buf.getvalue().split())[:200]


def machine():
    with open("/proc/loadavg") as f:
        load = " ".join(f.read().split()[:3])
    return "nproc %d, load %s" % (os.cpu_count(), load)


def karvo_fit(exe, name, out_dir=None):
    """One bench_fit process of 3 fits: its result line; the first fit of a
    process starts the threads and meets fresh memory, so a round takes the
    median of the other two (warm, as the peers' fits are)."""
    cmd = [exe, "--problem", name, "--repeats", "3"]
    if out_dir:
        cmd += ["--out", out_dir]
    text = subprocess.run(cmd, check=True, capture_output=True, text=True).stdout
    for line in text.splitlines():
        fit = parse_fit_line(line)
        if fit:
            return fit
    raise RuntimeError("no result from " + " ".join(cmd) + ":\n" + text)


def compare(exe, size, name, rounds):
    with tempfile.TemporaryDirectory() as tmp:
        first = karvo_fit(exe, name, tmp)
        p = read_problem(os.path.join(tmp, name + ".dat"))
    kind = p["kind"]
    karvo = []
    results = {label: [] for label, _ in peers(kind)}
    for label, fit in peers(kind):
        fit(p)  # once before the rounds, as karvo24's first fit of each process does not count
    for _ in range(rounds):
        karvo.append(median(karvo_fit(exe, name)["times"][1:]))
        for label, fit in peers(kind):
            results[label].append(fit(p))
    ka = np.array(first["params"])
    ks = np.array(p["karvo_sigmas"])
    print("%d-byte  %-14s karvo24: %d iterations, min %.4f s, median %.4f s%s" % (
        size, name, first["iterations"], min(karvo), median(karvo), "" if first["ok"] else "  (run failed)"))
    for label, runs in results.items():
        secs = [r["seconds"] for r in runs]
        last = runs[-1]
        failures = sorted({r["failure"] for r in runs if r["failure"]})
        dev = np.max(np.abs(ka - last["beta"]) / ks)
        chi_rel = abs(p["karvo_chi2"] - last["chi2"]) / last["chi2"] if last["chi2"] else float("nan")
        line = "        %-32s %3d iterations %6d evaluations, min %.4f s, median %.4f s" % (
            label, last["iterations"], last["nfev"], min(secs), median(secs))
        if failures:
            line += ", not in the ratio: " + "; ".join(failures)
        else:
            line += ", ratio %.2f (min %.2f)" % (median(secs) / median(karvo), min(secs) / min(karvo))
        print(line)
        print("        %-32s parameters within %.1e sigma of karvo24's, chi^2 within %.1e" % ("", dev, chi_rel))
    sys.stdout.flush()


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--build", default=os.path.join(os.path.dirname(here), "build-bench"))
    ap.add_argument("--sizes", default="6,8")
    ap.add_argument("--rounds", type=int, default=7)
    ap.add_argument("--problem", action="append")
    args = ap.parse_args()
    names = args.problem or ["line_m1000", "line_m4000", "ellipse_m1000", "ellipse_m4000", "general_n1000"]
    print("machine: " + machine())
    print("numpy %s, BLAS: %s" % (np.__version__, blas_in_use()))
    try:
        import scipy
        print("scipy %s" % scipy.__version__)
    except ImportError:
        print("no scipy")
    for size in [int(s) for s in args.sizes.split(",")]:
        exe = os.path.join(args.build, "bench", "bench_fit_%d" % size)
        for name in names:
            compare(exe, size, name, args.rounds)
    print("machine: " + machine())


if __name__ == "__main__":
    main()
