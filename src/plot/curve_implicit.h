// Tracing a fitted curve as an "any" curve (mode '3'): F(x1, x2) = 0 may
// turn back, close, or have a vertical tangent.
//
// The function's adjusted points inside the curve box are joined into a
// chain. From a start point the tracer takes the candidate - another point,
// or one of the two places where the tangent at the start leaves the box -
// that lies ahead along the tangent at the least cost (the chord's length in
// pixels over the squared cosine of its angle with the tangent), traces the
// chord to it in 4-pixel steps and projects every step onto the curve by
// Newton's method in a metric of screen pixels. A link table records which
// points are joined: each point is passed once, and a start comes back once
// for its other direction.
#pragma once

#include "plot/curve_frame.h"
#include "plot/curve_function.h"
#include "plot/curve_polyline.h"

// False when a domain error ended the tracing (the unfinished chord is then
// not drawn); the chords drawn stay.
bool TraceImplicit(const CurveFrame& frame, CurveFunction& f, const CurvePoints& points, CurvePolyline& polyline);

// The ends A and B of the line through (x0, y0) with the normal (Fx, Fy) at
// the edges of the curve box: A towards cxmin (or cymin for a vertical
// line), B towards cxmax (or cymax). (x0, y0) lies inside the closed box.
void ClipTangentLine(const CurveFrame& frame, Float x0, Float y0, Float Fx, Float Fy, Float& Ax, Float& Ay,
                     Float& Bx, Float& By);
