#include "stages/plot/plot_graph.h"

#include <cstdint>

#include "console/console.h"
#include "console/message_box.h"
#include "platform/crt.h"
#include "plot/layout.h"
#include "plot/plot_settings.h"
#include "stages/plot/draw_graph.h"
#include "stages/plot/graphics_screen.h"
#include "stages/plot/plot_dialogs.h"

namespace {

// The text screen of the plot's caller, saved when the plot starts and put
// back, cell by cell with the cursor, when it ends (also when it is left by an
// exception on the way to the end of the program).
class SavedTextScreen {
 public:
  SavedTextScreen() { Transfer(1); }
  ~SavedTextScreen() { Transfer(0); }
  SavedTextScreen(const SavedTextScreen&) = delete;
  SavedTextScreen& operator=(const SavedTextScreen&) = delete;

 private:
  void Transfer(int direction) {
    HideMouse();
    SaveRestoreTextScreen(direction, buffer_);
    ShowMouse();
  }
  TextScreenSave buffer_;
};

}  // namespace

void PlotGraph(const PlotInput& in) {
  PlotSettingsRecord& settings = PlotSettings();
  if (in.d != 2) {
    settings.RangeSetting = MessageBox("Sorry, the number of dimensions is different from 2.", "OK", 1);
    return;
  }
  // Destroyed in the reverse order: the pixel arrays, the text screen, then
  // the exit handler found.
  PlotExitScope exit_scope;
  const uint8_t attr = crt::TextAttr();
  SavedTextScreen screen;
  PlotState st;
  st.GraphSaved = false;
  st.AllocatePixels(in.m);

  if (!PlotDialogs(st, in, settings) || !InitGraphics()) return;
  ReadScreenGeometry(st);
  GraphicsActive = true;
  DrawGraphAndWait(st, in, settings);
  CloseGraphics();
  GraphicsActive = false;
  crt::SetTextAttr(attr);
  crt::ClrScr();
  ShowMouse();
}
