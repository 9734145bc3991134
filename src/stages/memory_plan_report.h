// The messages of the memory plan of a run or of the base data: what the plan
// leaves out, or that it has room again, on the screen.
#pragma once

#include <cstdint>

#include "engine/memory_plan.h"

// PlanMemory and the messages that go with its result, written at the cursor;
// warnings in the given foreground colour, then black again.
MemoryMode ReportMemoryPlan(MemoryMode base_memory_mode, const PlanSizes& s, int64_t fixed, int64_t free_bytes,
                            PointLimitsRecord& limits, bool no_covar_matrix, bool compact, int colour);
