find_package (benchmark REQUIRED)
include (cmake/TestSupport.cmake)

file (GLOB THRUMWELL_BENCH_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/bench/*.cpp")
if (THRUMWELL_BENCH_SOURCES)
    add_executable (thrumwell_bench ${THRUMWELL_BENCH_SOURCES})
    thrumwell_link_core (thrumwell_bench)
    target_link_libraries (thrumwell_bench PRIVATE thrumwell_test_support benchmark::benchmark)

    # A short smoke run proves the benchmarks still work; real figures come from running
    # thrumwell_bench by hand.
    add_test (NAME BenchmarksSmoke
        COMMAND thrumwell_bench --benchmark_min_time=0.01 --benchmark_filter=.)
endif()
