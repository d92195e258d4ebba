find_package (benchmark REQUIRED)
include (cmake/TestSupport.cmake)

file (GLOB THRUMWELL_BENCH_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/bench/*.cpp")
if (THRUMWELL_BENCH_SOURCES)
    add_executable (thrumwell_bench ${THRUMWELL_BENCH_SOURCES})
    thrumwell_link_core (thrumwell_bench)
    target_link_libraries (thrumwell_bench PRIVATE thrumwell_test_support benchmark::benchmark)

    # A short smoke run proves the benchmarks still work; real figures come from running
    # thrumwell_bench by hand. The editor benchmarks build the window, so the run gets a private
    # virtual display.
    add_test (NAME BenchmarksSmoke
        COMMAND "${CMAKE_SOURCE_DIR}/scripts/run-with-xvfb.sh" $<TARGET_FILE:thrumwell_bench>
            --benchmark_min_time=0.01 --benchmark_filter=.)
endif()

# The wrappers' share: the built LV2 bundle through lilv and the built VST3 through JUCE's VST3
# hosting, timed as a host runs them. Hosting needs its own JUCE configuration, so this program
# compiles the JUCE modules it needs itself (as the host tests do) instead of linking the
# plug-in's library; the plug-ins keep their JUCE to themselves.
find_package (PkgConfig REQUIRED)
pkg_check_modules (LILV REQUIRED IMPORTED_TARGET lilv-0)

# The LV2 host compiles apart: JUCE's module paths carry an LV2 SDK of their own (its lilv too),
# which must not stand in for Debian's lilv that the host links.
add_library (thrumwell_lv2_host STATIC "${CMAKE_SOURCE_DIR}/bench/host/Lv2Host.cpp")
target_link_libraries (thrumwell_lv2_host PRIVATE PkgConfig::LILV)

juce_add_console_app (thrumwell_host_bench PRODUCT_NAME "ThrumwellHostBench")
target_sources (thrumwell_host_bench PRIVATE
    "${CMAKE_SOURCE_DIR}/bench/host/HostBenchMain.cpp"
    "${CMAKE_SOURCE_DIR}/bench/host/HostBenchmarks.cpp"
    "${CMAKE_SOURCE_DIR}/tests/support/TestEnvironment.cpp")
target_include_directories (thrumwell_host_bench PRIVATE "${CMAKE_SOURCE_DIR}/tests")
target_compile_definitions (thrumwell_host_bench PRIVATE
    JUCE_PLUGINHOST_VST3=1
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_STANDALONE_APPLICATION=1
    THRUMWELL_LV2_BUNDLE="${CMAKE_BINARY_DIR}/Thrumwell_artefacts/$<CONFIG>/LV2/Thrumwell.lv2/"
    THRUMWELL_LV2_URI="${THRUMWELL_LV2_URI}"
    THRUMWELL_VST3_BUNDLE="${CMAKE_BINARY_DIR}/Thrumwell_artefacts/$<CONFIG>/VST3/Thrumwell.vst3")
target_link_libraries (thrumwell_host_bench PRIVATE
    juce::juce_audio_processors
    juce::juce_recommended_config_flags
    thrumwell_lv2_host
    benchmark::benchmark)
add_dependencies (thrumwell_host_bench Thrumwell_VST3 Thrumwell_LV2_Turtle)

# Short: one settled instance per case; the settling itself (20 s of audio) is most of the run.
add_test (NAME HostBenchmarksSmoke
    COMMAND $<TARGET_FILE:thrumwell_host_bench> --benchmark_min_time=0.01 --benchmark_filter=.)
