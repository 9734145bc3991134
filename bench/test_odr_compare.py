#!/usr/bin/env python3
"""The parsing of bench/odr_compare.py: bench_fit's result line, the problem
file, the counts of an ODRPACK run and its failures.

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
                "karvo_chi2 2.5\nkarvo_iterations 12\nkarvo_ok 1\nconnection 1 2 3\nconnection 1 2 3\n"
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


if __name__ == "__main__":
    unittest.main()
