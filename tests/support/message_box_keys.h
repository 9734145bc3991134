// Answering a message box in a headless session by its keys.
#pragma once

#include "platform/crt.h"
#include "platform/headless/headless.h"

namespace message_box_keys {

// Chooses option k of the next message box (Down k-1 times, then Enter).
inline headless::Session& Choose(headless::Session& s, int k) {
  for (int i = 1; i < k; ++i) s.Ext(crt::keys::kDown);
  return s.Enter();
}

}  // namespace message_box_keys
