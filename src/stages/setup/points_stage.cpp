/*
 * Fetches the measured coordinates through a source-menu loop into a local table and hands them to
 * the caller and the saving step only once they are accepted.
 */
#include "stages/setup/points_stage.h"

#include <vector>

#include "console/console.h"
#include "stages/setup/source_menu.h"
#include "stages/setup/table_dialog.h"

bool EnterPoints(int m, int n, FloatVector& measured_coords, std::string& user_dir) {
  if (m < 1 || n < m) return false;  // no base data yet
  NewLine();
  const std::string saved_dir = user_dir;
  const int d = n / m;
  SourceMenu menu(kPointsSourceDialog, user_dir);
  std::vector<Float> values;
  TableSave save;
  for (;;) {
    if (menu.Ask() == 'X') {
      // The menu writes a directory entered during the dialog straight into user_dir, so giving up
      // must put the old one back.
      user_dir = saved_dir;
      return false;
    }
    if (menu.retry()) continue;
    if (ReadOrEnterTable(m, d, TableKind::kCoordinates, menu.keyboard(), menu.file_name(), values, menu)) break;
  }
  save.pending = true;
  save.kind = TableKind::kCoordinates;
  save.source = DataSource{menu.keyboard(), menu.file_name()};
  save.text = TableFileText(m, d, values);
  measured_coords.assign(static_cast<size_t>(n) + 1, Float(0));
  // With d = 2, coordinate 1 of point 2 moves from values[2] to index 3; index 0 stays unused.
  for (int g = 1; g <= n; ++g) measured_coords[static_cast<size_t>(g)] = values[static_cast<size_t>(g - 1)];
  SaveTable(save, user_dir);
  return true;
}
