// karvo24: the program on a real terminal.
#include <cstdio>
#include <exception>

#include "platform/base/exit_handler.h"
#include "platform/terminal/terminal.h"
#include "stages/program_main.h"

int main() {
  try {
    terminal::Terminal terminal;  // restores the terminal whichever way main is left
    return ProgramMain();
  } catch (const ProgramExit& e) {
    return e.status;  // a termination signal outside the program's own frame
  } catch (const std::exception& e) {
    std::fprintf(stderr, "karvo24: %s\n", e.what());
    return 1;
  }
}
