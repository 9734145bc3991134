/*
 * Owns the one CommonState; a reset invalidates references taken from State() earlier.
 */
#include "core/fit/common_state.h"

namespace {
std::unique_ptr<CommonState> g_state = std::make_unique<CommonState>();
}

CommonState& State() { return *g_state; }

void ResetCommonState() { g_state = std::make_unique<CommonState>(); }
