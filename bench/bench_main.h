/*
 * Defines the main function that each benchmark program expands once at file scope, in place of
 * Google Benchmark's own macro.
 */
#pragma once
// The benchmarks' main: Google Benchmark's own, ending the program's work before it returns.
#include <benchmark/benchmark.h>

#include "support/end_of_main.h"

// The end object is created before anything else, so its destructor runs after Shutdown on either
// return, including the early exit on unrecognized arguments.
#define FIELDSTAFF_BENCHMARK_MAIN()                                         \
  int main(int argc, char** argv) {                                         \
    fstest::EndOfMain end;                                                  \
    ::benchmark::Initialize(&argc, argv);                                   \
    if (::benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;     \
    ::benchmark::RunSpecifiedBenchmarks();                                  \
    ::benchmark::Shutdown();                                                \
    return 0;                                                               \
  }
