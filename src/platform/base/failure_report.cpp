/*
 * Forwards each failure to the one installed display, held by plain pointer, and returns when its
 * Show does.
 */
#include "platform/base/failure_report.h"

#include <utility>

namespace {
FailureDisplay* g_display = nullptr;
}  // namespace

FailureDisplay* InstallFailureDisplay(FailureDisplay* display) { return std::exchange(g_display, display); }

void ReportFailure(const std::string& text, const std::string& option) {
  if (g_display != nullptr) g_display->Show(text, option);
}
