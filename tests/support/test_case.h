// test_case.h: one row of a table-driven test.
#pragma once

template <typename In, typename Out>
struct TestCase {
  In input;
  Out result;
};
