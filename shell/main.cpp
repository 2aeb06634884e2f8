#include <cstdio>

#include "shell/application.h"

int main(int, char**) {
  Application application;
  std::puts("ZAR Search v1.000");
  return 0;
}
