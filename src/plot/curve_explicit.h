// Tracing a fitted curve as a function of one variable: u = x1 with v = x2
// (mode '1'), or u = x2 with v = x1 (mode '2').
//
// The function's adjusted points with u inside [CMin[u], CMax[u]) are the
// anchors, taken in increasing u. The curve is traced in segments: from the
// box edge at the first anchor's height to the first anchor, from anchor to
// anchor, and from the last anchor to the far box edge at its height. Along a
// segment u advances in steps whose chord between the two anchors is 4 pixels
// long; at each step Newton's method on v, started from the chord, finds the
// curve point, and each point found is a vertex. Every segment is one
// polyline (the buffer rule of CurvePolyline applies).
#pragma once

#include "plot/curve_frame.h"
#include "plot/curve_function.h"
#include "plot/curve_polyline.h"

// u = 1 or 2 (the independent variable). False when a domain error ended the
// tracing (the unfinished segment is then not drawn); the segments drawn stay.
bool TraceExplicit(const CurveFrame& frame, CurveFunction& f, const CurvePoints& points, int u,
                   CurvePolyline& polyline);
