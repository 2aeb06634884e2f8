/*
 * Keeps the program's one set of open table handles; closeAll, which the destructor also runs,
 * closes and frees each under the lock.
 */
#include "kstbase/engine_context.h"

#include <shapefil.h>

#include "kstbase/database_handle.h"

EngineContext::EngineContext() : impl_(std::make_unique<Impl>()) {}

EngineContext::~EngineContext() {
  closeAll();
}

void EngineContext::closeAll() {
  std::lock_guard hold(impl_->lock);
  for (Database::Handle* handle : impl_->open) {
    DBFClose(handle->dbf);
    delete handle;
  }
  impl_->open.clear();
}

EngineContext& engineContext() {
  static EngineContext context;
  return context;
}
