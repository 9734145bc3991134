#!/usr/bin/env python3
"""Fits the problems that bench_fit wrote (DIR/*.dat) with scipy.odr and
prints both times, their ratio and the agreement of the parameters.

The compact problems (a straight line with errors in both coordinates, an
implicit ellipse) are fitted with scipy.odr (explicit and implicit models).
The general problems (two functions through every point and an entire input
covariance matrix with correlated points) cannot be written for scipy.odr, which
takes one model and weights within each point only; they are fitted by a dense
Gauss-Helmert iteration in numpy instead, with analytic derivatives."""
import glob
import os
import sys
import time

import numpy as np
from scipy import odr


def read(path):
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
            rows = [list(map(float, l.split())) for l in lines[i:] if l.strip()]
            info["rows"] = np.array(rows)
            break
        if key == "connection":
            info["connection"].append([int(w) for w in words[1:]])
        elif key == "kind":
            info[key] = words[1]
        else:
            vals = [float(w) for w in words[1:]]
            info[key] = vals if len(vals) != 1 else vals[0]
    return info


def fit_line(p):
    rows = p["rows"]
    x, y, sx, sy = rows[:, 0], rows[:, 1], rows[:, 2], rows[:, 3]
    model = odr.Model(lambda b, t: b[0] + b[1] * t)
    data = odr.RealData(x, y, sx=sx, sy=sy)
    t0 = time.perf_counter()
    out = odr.ODR(data, model, beta0=p["initial"], maxit=1000, sstol=1e-15, partol=1e-15).run()
    return out.beta, time.perf_counter() - t0, out.sum_square, "; ".join(out.stopreason)


def york_line(p):
    """The exact solution of the straight line by York's iteration (York et al.
    2004, uncorrelated errors), iterated to a fixed point in float64."""
    rows = p["rows"]
    x, y, sx, sy = rows[:, 0], rows[:, 1], rows[:, 2], rows[:, 3]
    b = p["initial"][1]
    for _ in range(200):
        w = 1 / (sy ** 2 + b * b * sx ** 2)
        xm, ym = np.sum(w * x) / np.sum(w), np.sum(w * y) / np.sum(w)
        u, v = x - xm, y - ym
        beta = w * (u * sy ** 2 + b * v * sx ** 2)
        b_new = np.sum(w * beta * v) / np.sum(w * beta * u)
        if b_new == b:
            break
        b = b_new
    w = 1 / (sy ** 2 + b * b * sx ** 2)
    a = np.sum(w * (y - b * x)) / np.sum(w)
    return np.array([a, b]), np.sum(w * (y - a - b * x) ** 2)


def fit_ellipse(p):
    rows = p["rows"]
    xy = rows[:, 0:2].T
    w = 1.0 / rows[:, 2:4].T ** 2

    def f(b, t):
        u, v = t[0] - b[0], t[1] - b[1]
        return b[2] * u * u + 2 * b[3] * u * v + b[4] * v * v - 1

    model = odr.Model(f, implicit=True)
    data = odr.Data(xy, 1, wd=w)
    t0 = time.perf_counter()
    out = odr.ODR(data, model, beta0=p["initial"], maxit=1000, sstol=1e-15, partol=1e-15).run()
    return out.beta, time.perf_counter() - t0, out.sum_square, "; ".join(out.stopreason)


def fit_general(p, iterations=50):
    """x2 = a1 + a2 x1 and x3 = a3 + a4 x1 through every point, covariance S."""
    rows = p["rows"]
    m = rows.shape[0]
    obs = rows[:, 0:3].reshape(-1)
    n = obs.size
    S = np.diag((rows[:, 3:6] ** 2).reshape(-1))
    c = p.get("neighbour_x2_cov", 0.0)
    for i in range(m - 1):
        S[3 * i + 1, 3 * (i + 1) + 1] = S[3 * (i + 1) + 1, 3 * i + 1] = c
    a = np.array(p["initial"], dtype=float)
    t0 = time.perf_counter()
    v = np.zeros(n)
    chi2 = 0.0
    for _ in range(iterations):
        x = (obs + v).reshape(m, 3)
        F = np.concatenate([a[0] + a[1] * x[:, 0] - x[:, 1], a[2] + a[3] * x[:, 0] - x[:, 2]])
        A = np.zeros((2 * m, 4))
        A[:m, 0] = 1
        A[:m, 1] = x[:, 0]
        A[m:, 2] = 1
        A[m:, 3] = x[:, 0]
        B = np.zeros((2 * m, n))
        idx = np.arange(m)
        B[idx, 3 * idx] = a[1]
        B[idx, 3 * idx + 1] = -1
        B[m + idx, 3 * idx] = a[3]
        B[m + idx, 3 * idx + 2] = -1
        w = B @ v - F
        W = np.linalg.inv(B @ S @ B.T)
        N = np.linalg.inv(A.T @ W @ A)
        da = N @ A.T @ W @ w
        v_new = S @ B.T @ W @ (w - A @ da)
        a = a + da
        v = v_new
        r = B @ v
        chi2_new = r @ W @ r
        if abs(chi2_new - chi2) <= 1e-15 * chi2_new and np.all(np.abs(da) <= 1e-15 * np.abs(a)):
            chi2 = chi2_new
            break
        chi2 = chi2_new
    return a, time.perf_counter() - t0, chi2, ""


def main():
    directory = sys.argv[1]
    print("%-16s %9s %11s %11s %8s %14s %12s  %s" % ("problem", "karvo it", "karvo [s]", "ref [s]",
          "ratio", "max|da|/sigma", "chi2 rel", "reference"))
    for path in sorted(glob.glob(os.path.join(directory, "*.dat"))):
        p = read(path)
        kind = p["kind"]
        if kind == "line":
            beta, secs, chi2, why = fit_line(p)
            ref = "scipy.odr"
        elif kind == "ellipse":
            beta, secs, chi2, why = fit_ellipse(p)
            ref = "scipy.odr (implicit)"
        else:
            beta, secs, chi2, why = fit_general(p)
            ref = "numpy Gauss-Helmert"
        ka = np.array(p["karvo_params"], dtype=float)
        ks = np.array(p["karvo_sigmas"], dtype=float)
        dev = np.max(np.abs(ka - beta) / ks)
        chi_rel = abs(p["karvo_chi2"] - chi2) / chi2
        ratio = p["karvo_seconds"] / secs if secs > 0 else float("inf")
        print("%-16s %9d %11.4f %11.4f %8.2f %14.2e %12.2e  %s" % (
            os.path.basename(path)[:-4], p["karvo_iterations"], p["karvo_seconds"], secs, ratio, dev,
            chi_rel, ref))
        if kind == "line":
            exact, exact_chi2 = york_line(p)
            print("%16s exact solution (York's iteration): karvo24 within %.1e sigma, scipy.odr within %.1e sigma"
                  % ("", np.max(np.abs(ka - exact) / ks), np.max(np.abs(beta - exact) / ks)))
        if why and "convergence" not in why.lower():
            print("%16s scipy.odr stopped: %s (its chi^2 %.10g, karvo24's %.10g)" % ("", why, chi2, p["karvo_chi2"]))


if __name__ == "__main__":
    main()
