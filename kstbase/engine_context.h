// engine_context: the program's single table-engine context. It is created on
// first use and shut down (every table still open is closed) at exit.
#pragma once

#include <memory>

// The single engine context of the program: opens and creates tables through
// the engine with this layer's file hooks, and closes every table still open
// when it is destroyed.
class EngineContext {
 public:
  EngineContext();
  ~EngineContext();
  EngineContext(const EngineContext&) = delete;
  EngineContext& operator=(const EngineContext&) = delete;

  // Closes every open table (the error path of the program included).
  void closeAll();

 private:
  friend class Database;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

EngineContext& engineContext();
