// The test programs' main: GoogleTest's, ending the program's own work (queues, posted
// tasks, the HTTP pool) before it returns.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/end_of_main.h"

int main(int argc, char** argv) {
  fstest::EndOfMain end;
  ::testing::InitGoogleMock(&argc, argv);
  return RUN_ALL_TESTS();
}
