#include "kstbase/engine_context.h"

EngineContext& engineContext() {
  static EngineContext context;
  return context;
}
