// engine_context.h: the program's single table-engine context, created on
// first use and shut down (every table still open is closed) at exit.
#pragma once

#include "kstbase/datfield.h"

EngineContext& engineContext();
