/*
 * Obtains the starting values of the parameters from the keyboard or a file, shows or asks for the
 * used ones on screen, then saves the whole set. Each attempt works on its own copy, which
 * replaces the working set only when it completes; the caller's vector is assigned once, after the
 * menu loop. Vectors are indexed by parameter number from 1, while values read from a file arrive
 * from index 0. Saving comes last and uses the accepted values.
 */
#include "stages/setup/initial_values.h"

#include "console/console.h"
#include "console/message_box.h"
#include "console/number_field.h"
#include "platform/crt.h"
#include "platform/file_io.h"
#include "stages/data_saving.h"
#include "stages/setup/source_menu.h"
#include "text/data_file_reader.h"
#include "text/number_text.h"

namespace {

const SourceDialog kInitialValuesSourceDialog{
    "Enter initial values of parameters from :",
    "Enter initial values of parameters from :",
    "the keyboard ?;the previous data ?;params.dat file ?;any file ?",
    -1,
    -2,
    "params.dat",
    " Enter file name :"};

const char kFileName[] = "params.dat";

void Text(const std::string& s) {
  HideMouse();
  crt::Write(s);
  ShowMouse();
}

// Reads r values into values[1..r]. False with the menu's error title set.
bool ReadValuesFile(int r, const std::string& file_name, FloatVector& values, SourceMenu& menu) {
  std::string bytes;
  std::vector<Float> read;
  // Starts as a form error so that a file that cannot be read gets the same message as one with
  // wrong contents.
  ReadOutcome outcome = ReadOutcome::kFormError;
  if (fileio::ReadBytes(file_name, bytes)) outcome = ReadFloatValues(bytes, r, read);
  if (outcome == ReadOutcome::kFormError) {
    menu.ReportOwnError("Error !!!;Wrong data form in file;" + file_name + ";Enter data from :");
    return false;
  }
  if (outcome == ReadOutcome::kCountError) {
    menu.ReportOwnError("Error !!!;The data in file;" + file_name + ";does not fit to the number of parameters.;" +
                        "Enter data from :");
    return false;
  }
  for (int i = 1; i <= r; ++i) values[static_cast<size_t>(i)] = read[static_cast<size_t>(i - 1)];
  return true;
}

// Lists the used parameters, or lets the user type them. False on "Repeat the
// stage ?" (the lines written are deleted then).
bool ListOrEnter(bool keyboard, int r_used, const std::vector<int>& param_list, FloatVector& values) {
  HideMouse();
  crt::WriteLn(std::string(keyboard ? "  Enter " : "  The ") + "initial values of parameters:");
  ShowMouse();
  int lines = 1;  // line ends written since the pass began
  int widest = 0;
  for (int i = 1; i <= r_used; ++i) {
    const int p = param_list[static_cast<size_t>(i)];
    for (;;) {
      // A new line is begun unless an item as wide as the widest so far still fits: with widest =
      // 20, an item may start no further right than column 60. Before the first item widest is 0.
      if (crt::WhereX() > 80 - widest) {
        NewLine();
        ++lines;
      }
      const int x0 = crt::WhereX();
      Text("  a" + IntToStr(p) + "=");
      bool fits = false;
      if (keyboard) {
        int status = kFieldAccepted;
        ReadFloatField(values[static_cast<size_t>(p)], status);
        if (status == kFieldRepeat) {
          EraseLines(1, lines);
          return false;
        }
        fits = status == kFieldAccepted;
      } else {
        ShowFloatIfRoom(values[static_cast<size_t>(p)], fits);
      }
      if (fits) {
        // Measured from the label's start to the cursor after the value, so label and number both
        // count.
        if (crt::WhereX() - x0 > widest) widest = crt::WhereX() - x0;
        break;
      }
      if (keyboard) MessageBox("Attention!;The number exceeds the end of line.", "Retry", 2);
      // The item is erased and asked for (or shown) again on a new line.
      HideMouse();
      crt::GotoXY(x0, crt::WhereY());
      crt::ClrEol();
      ShowMouse();
      NewLine();
      ++lines;
    }
  }
  // Ends a partly filled line; a cursor already in column 1 would otherwise leave an empty line.
  if (crt::WhereX() != 1) NewLine();
  return true;
}

}  // namespace

std::string ParamsFileText(int r, const FloatVector& values) {
  std::string text;
  // All r values are written, one per line, including parameters that are not used and were never
  // listed.
  for (int i = 1; i <= r; ++i) text += ScientificText(values[static_cast<size_t>(i)], FloatFieldWidth()) + "\r\n";
  return text;
}

bool EnterInitialValues(int r, int r_used, const std::vector<int>& param_list, FloatVector& values,
                        std::string& user_dir, bool* in_last_folder) {
  const std::string saved_dir = user_dir;
  // The dialog works on a copy; the caller's values change only when it completes.
  FloatVector work = values;
  // Slot 0 is unused, so r parameters need r + 1 elements; existing values are kept and added ones
  // start at 0.
  if (work.size() < static_cast<size_t>(r) + 1) work.resize(static_cast<size_t>(r) + 1, Float(0));
  NewLine();
  SourceMenu menu(kInitialValuesSourceDialog, user_dir);
  DataSource source;
  for (;;) {
    if (menu.Ask() == 'X') {
      user_dir = saved_dir;
      return false;
    }
    if (menu.retry()) continue;
    source = DataSource{menu.keyboard(), menu.file_name()};
    if (!source.keyboard) {
      // A refused file or a repeated listing drops this copy, and the next attempt starts from
      // work unchanged.
      FloatVector read = work;
      if (!ReadValuesFile(r, source.file_name, read, menu)) continue;
      if (!ListOrEnter(false, r_used, param_list, read)) {
        menu.RepeatAsItWas();
        continue;
      }
      work = read;
      break;
    }
    // Numbers typed before a repeat are lost with this copy, so the new pass starts from the
    // earlier values.
    FloatVector typed = work;
    if (ListOrEnter(true, r_used, param_list, typed)) {
      work = typed;
      break;
    }
    menu.RepeatAsItWas();
  }
  // The values are taken over before either save, so the outcome of saving does not affect them or
  // the true result.
  values = work;
  const std::string text = ParamsFileText(r, values);
  SaveToUserDirectory(source, "Save the data (overwrite params.dat file)?", user_dir, kFileName, text);
  const bool copied = CopyToLastFolder(source, kFileName, text);
  // The pointer may be null when the caller does not need to know whether the copy was made.
  if (in_last_folder) *in_last_folder = copied;
  return true;
}
