#!/usr/bin/env python3
"""The parsing of bench/odr_compare.py: bench_fit's result line, the problem
file, the counts of an ODRPACK run and its failures; the rule that counts a
peer's time, the tolerances of the scipy.odr calls, the markdown table and
the targets' status.

    python3 bench/test_odr_compare.py
"""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
try:
    import numpy as np
    import odr_compare
except ImportError as e:  # no numpy: nothing to test the script with
    np = None
    REASON = str(e)


@unittest.skipIf(np is None, "numpy is missing")
class Parsing(unittest.TestCase):
    def test_fit_line(self):
        line = ("problem line_m1000 kind line eq 1000 n 2000 iterations 12 ok 1 threads 15 load 0.5 1.25 2 "
                "times 0.012 0.010 0.011 min 0.010 median 0.011 peak_rss_kb 5432 ginf_s 0.0031 params 1.49 -0.70")
        fit = odr_compare.parse_fit_line(line)
        self.assertEqual(fit["name"], "line_m1000")
        self.assertEqual(fit["kind"], "line")
        self.assertEqual(fit["iterations"], 12)
        self.assertEqual(fit["ok"], 1)
        self.assertEqual(fit["load"], [0.5, 1.25, 2.0])
        self.assertEqual(fit["times"], [0.012, 0.010, 0.011])
        self.assertEqual(fit["min"], 0.010)
        self.assertEqual(fit["median"], 0.011)
        self.assertEqual(fit["ginf_s"], 0.0031)
        self.assertEqual(fit["params"], [1.49, -0.70])
        self.assertIsNone(odr_compare.parse_fit_line("karvo24 fit benchmark: Float double"))

    def test_problem_file(self):
        text = ("kind general\nm 3\nr 4\ninitial 1 1 1 1\nkarvo_params 1.5 0.7 2 0.6\nkarvo_sigmas 0.1 0.01 0.1 0.01\n"
                "karvo_precision 1e-11\nkarvo_chi2 2.5\nkarvo_iterations 12\nkarvo_ok 1\nconnection 1 2 3\nconnection 1 2 3\n"
                "neighbour_x2_cov 0.003\nd 3\npoints\n0 1.5 2  0.1 0.1 0.1\n5 5 5  0.1 0.1 0.1\n10 8.5 8  0.1 0.1 0.1\n")
        with tempfile.NamedTemporaryFile("w", suffix=".dat", delete=False) as f:
            f.write(text)
        try:
            p = odr_compare.read_problem(f.name)
        finally:
            os.unlink(f.name)
        self.assertEqual(p["kind"], "general")
        self.assertEqual(p["m"], 3)
        self.assertEqual(p["initial"], [1, 1, 1, 1])
        self.assertEqual(p["karvo_chi2"], 2.5)
        self.assertEqual(p["karvo_precision"], 1e-11)
        self.assertEqual(p["connection"], [[1, 2, 3], [1, 2, 3]])
        self.assertEqual(p["neighbour_x2_cov"], 0.003)
        self.assertEqual(p["rows"].shape, (3, 6))
        self.assertEqual(p["rows"][2, 1], 8.5)

    def test_odrpack_counts(self):
        # ODRPACK's integer work array for NQ = 1, NP = 2, M = 1: ISTOP at 7,
        # MAXIT at 18, NITER at 19, NFEV at 20 (0-based).
        iwork = [0] * 30
        iwork[18], iwork[19], iwork[20] = 1000, 9, 65
        self.assertEqual(odr_compare.odr_counts(iwork, 1, 2, 1), (9, 65))
        try:
            from scipy import odr
        except ImportError:
            return
        x = np.linspace(0, 10, 50)
        y = 1 + 2 * x + np.sin(7 * x) * 0.1
        out = odr.ODR(odr.RealData(x, y, sx=0.1, sy=0.1), odr.Model(lambda b, t: b[0] + b[1] * t), beta0=[0, 1],
                      maxit=3).run()
        iterations, evaluations = odr_compare.odr_counts(out.iwork, 1, 2, 1)
        self.assertEqual(iterations, 3)  # the limit was reached
        self.assertGreater(evaluations, iterations)
        self.assertIn("Iteration limit reached", odr_compare.odr_failure(out.stopreason))

    def test_failures(self):
        self.assertEqual(odr_compare.odr_failure(["Sum of squares convergence"]), "")
        self.assertEqual(odr_compare.odr_failure(["Parameter convergence"]), "")
        self.assertEqual(odr_compare.odr_failure(["Numerical error detected"]), "Numerical error detected")
        self.assertEqual(odr_compare.median([3, 1, 2]), 2)
        self.assertEqual(odr_compare.median([4, 1, 2, 3]), 2.5)



@unittest.skipIf(np is None, "numpy is missing")
class Counting(unittest.TestCase):
    def test_agreement_in_sigmas(self):
        # |1.5005 - 1.5| / 0.1 = 5e-3 and |0.7 - 0.7| / 0.01 = 0: the largest.
        self.assertAlmostEqual(odr_compare.agreement([1.5, 0.7], [0.1, 0.01], [1.5005, 0.7]), 5e-3)
        self.assertEqual(odr_compare.agreement([1.5, 0.7], [0.1, 0.01], [1.5, 0.7]), 0.0)
        self.assertEqual(odr_compare.agreement([1.5, 0.7], [0.1, 0.01], [1.5]), float("inf"))
        # A parameter without uncertainty agrees only when it is the same.
        self.assertEqual(odr_compare.agreement([2.0], [0.0], [2.0]), 0.0)
        self.assertEqual(odr_compare.agreement([2.0], [0.0], [2.1]), float("inf"))

    def test_verdict(self):
        self.assertEqual(odr_compare.verdict("", 9e-4), "")
        self.assertIn("9.6 sigma", odr_compare.verdict("", 9.6))  # converged far off: dropped
        self.assertIn("did not converge: Iteration limit reached",
                      odr_compare.verdict("Iteration limit reached", 0.0))
        self.assertIn("nan", odr_compare.verdict("", float("nan")))

    def test_tolerances(self):
        # As a user calls scipy.odr: no tolerance given, ODRPACK's defaults.
        self.assertEqual(odr_compare.odr_tolerances("line", False, 1e-11), {})
        self.assertEqual(odr_compare.odr_tolerances("ellipse", True, 1e-15), {"sstol": 1e-15, "partol": 1e-15})
        self.assertEqual(odr_compare.PRECISION, {4: 5e-7, 6: 1e-11, 8: 1e-15})
        labels = [label for label, _ in odr_compare.peers("line", False, 1e-11)]
        self.assertEqual(labels, ["scipy.odr numeric, default tolerances", "scipy.odr analytic, default tolerances"])
        labels = [label for label, _ in odr_compare.peers("general", True, 1e-11)]
        self.assertEqual(labels, ["scipy.sparse splu, stop 1e-11", "numpy dense Cholesky, stop 1e-11"])

    def row(self, **kw):
        r = {"size": 8, "problem": "line_m4000", "kind": "line", "matched": False,
             "peer": "scipy.odr numeric, default tolerances", "peer_s": 0.05, "karvo1_s": 0.1, "karvon_s": 0.02,
             "karvo_kb": 5120, "cores": 15, "dropped": ""}
        r.update(kw)
        return r

    def test_markdown_table(self):
        text = odr_compare.markdown_table([self.row(), self.row(peer="x", dropped="did not converge: y")])
        lines = text.splitlines()
        self.assertEqual(lines[0], "| build | problem | karvo24, 1 thread | karvo24, 15 threads | peak memory | peer "
                                   "| peer (1 thread) | ratio vs 1 thread | ratio vs all cores |")
        self.assertEqual(lines[1], "|---|---|---|---|---|---|---|---|---|")
        self.assertEqual(lines[2], "| 8-byte | line_m4000 | 0.100 s | 20.00 ms | 5.0 MB | scipy.odr numeric, default "
                                   "tolerances | 50.00 ms | 0.50 | 2.50 |")
        self.assertIn("dropped: did not converge: y", lines[3])

    def test_targets(self):
        rows = [self.row(),
                self.row(size=6, problem="general_n1000", kind="general", matched=True, peer="p", karvon_s=0.08),
                self.row(size=6, problem="york", karvo1_s=0.001, karvon_s=0.002)]
        status = odr_compare.targets(rows)
        self.assertIn("8-byte line m = 4000, all cores vs scipy.odr default numeric: ratio 2.50 (target >= 1.0): met",
                      status)
        self.assertIn("8-byte line m = 4000, one thread vs scipy.odr default numeric: ratio 0.50 (target >= 0.2): met",
                      status)
        self.assertIn("6-byte general n = 1000, all cores: 80.00 ms (target <= 0.1 s): met", status)
        self.assertIn("6-byte york: one thread 1.00 ms, all cores 2.00 ms (target: all cores not slower): NOT met",
                      status)
        # A dropped peer leaves its target unjudged, and says why.
        status = odr_compare.targets([self.row(size=6, problem="ellipse_m4000", kind="ellipse",
                                               dropped="did not converge: Numerical error detected")])
        self.assertEqual(status, ["6-byte ellipse m = 4000: not judged, scipy.odr default numeric did not converge: "
                                  "Numerical error detected"])


if __name__ == "__main__":
    unittest.main()
