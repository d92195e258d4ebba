find_package (benchmark REQUIRED)

file (GLOB THRUMWELL_BENCH_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/bench/*.cpp")
if (THRUMWELL_BENCH_SOURCES)
    add_executable (thrumwell_bench ${THRUMWELL_BENCH_SOURCES})
    thrumwell_link_core (thrumwell_bench)
    target_link_libraries (thrumwell_bench PRIVATE benchmark::benchmark)

    # A short smoke run proves the benchmarks still work; real figures come from running
    # thrumwell_bench by hand. The editor benchmarks build the window, so the run gets a private
    # virtual display.
    add_test (NAME BenchmarksSmoke
        COMMAND "${CMAKE_SOURCE_DIR}/scripts/run-with-xvfb.sh" $<TARGET_FILE:thrumwell_bench>
            --benchmark_min_time=0.01 --benchmark_filter=.)
endif()
