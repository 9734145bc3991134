// The tables of the measuring points: coordinates, uncertainties and
// correlation coefficients, read from a file or typed, shown in bands or in
// blocks, and written as "points.dat", "errors.dat" or "correls.dat".
//
// A table is held as m * c values, point-major: value k of point p at index
// (p-1)c + k - 1, c = d for coordinates and uncertainties, d(d-1)/2 for the
// coefficients r12, r13, ..., r1d, r23, ..., r(d-1)d.
#pragma once

#include <string>
#include <vector>

#include "console/number_field.h"
#include "platform/base/float.h"
#include "stages/data_saving.h"
#include "stages/setup/source_menu.h"

enum class TableKind { kCoordinates = 1, kUncertainties = 2, kCorrelations = 3 };

// The values a table of the kind accepts: uncertainties s >= 0 whose square
// fits Float, coefficients in [-1, 1], any coordinate.
ValueRange TableValueRange(TableKind kind);

// Values per point of a kind.
int ValuesPerPoint(TableKind kind, int d);

// The standard file of a kind ("points.dat", "errors.dat", "correls.dat").
std::string TableFileName(TableKind kind);

// Reads the table from menu.file_name() (file mode) or lets the user type it
// (keyboard mode), and shows it. True with `values` complete (m * c values);
// false when the menu must come again (a file error, whose text the menu then
// shows, or "Repeat the stage ?" typed in a field); `values` may then hold
// partial data and must not be used.
bool ReadOrEnterTable(int m, int d, TableKind kind, bool keyboard, const std::string& file_name,
                      std::vector<Float>& values, SourceMenu& menu);

// The file text of a table: m lines of c column-aligned values with single
// blanks between them, each line ended with CR LF.
std::string TableFileText(int m, int c, const std::vector<Float>& values);

// A table waiting to be saved: the data were accepted, the files are written
// by SaveTable once the whole dialog has completed.
struct TableSave {
  bool pending = false;
  TableKind kind = TableKind::kCoordinates;
  DataSource source;
  std::string text;
};

// The saving rules for a completed table: the question for the user
// directory's file, then the copy in "LAST". Does nothing unless pending.
void SaveTable(const TableSave& save, std::string& user_dir);
