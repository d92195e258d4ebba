find_package (GTest REQUIRED)
include (GoogleTest)
include (cmake/TestSupport.cmake)

# A test build counts JUCE's leaked objects and logs failed assertions even in Release, so the
# editor and host tests can fail on either (leaks are reported when the program or plug-in
# unloads). PUBLIC, because the leak counters change class layouts: every translation unit
# that sees JUCE's classes must agree. Install builds (tests off) are unchanged.
target_compile_definitions (Thrumwell PUBLIC JUCE_CHECK_MEMORY_LEAKS=1 JUCE_LOG_ASSERTIONS=1)

# One test program per subsystem folder under tests/ (kit, processor, engine, presets, ...).
# A test file whose name ends in "Main.cpp" in a folder means the folder brings its own main().
function (thrumwell_add_test_folder folder)
    file (GLOB sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp")
    if (NOT sources)
        return()
    endif()
    set (target thrumwell_${folder}_tests)
    add_executable (${target} ${sources} "${CMAKE_SOURCE_DIR}/tests/support/TestMain.cpp")
    thrumwell_link_core (${target})
    target_include_directories (${target} PRIVATE "${CMAKE_SOURCE_DIR}/tests")
    target_link_libraries (${target} PRIVATE thrumwell_test_support GTest::gtest GTest::gmock)
    gtest_discover_tests (${target} DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "THRUMWELL_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp")
endfunction()

# The subsystems whose tests need no display, host or DAW; the sanitizer tree builds these too.
set (THRUMWELL_CORE_TEST_FOLDERS kit processor engine presets design sequencer)
foreach (folder ${THRUMWELL_CORE_TEST_FOLDERS})
    thrumwell_add_test_folder (${folder})
endforeach()

# The sanitizer tree (cmake/Fuzzers.cmake) builds the folders above and the tool tests only:
# no hosts or DAWs loading a bundle, and not the real-time program, whose own allocator would
# bypass AddressSanitizer's.
if (THRUMWELL_SANITIZER_TESTS)
    set (THRUMWELL_EXTRA_TEST_CMAKE "${CMAKE_SOURCE_DIR}/tests/tools/Tests.cmake")
else()
    file (GLOB THRUMWELL_EXTRA_TEST_CMAKE "${CMAKE_SOURCE_DIR}/tests/*/Tests.cmake")
endif()

foreach (file ${THRUMWELL_EXTRA_TEST_CMAKE})
    include ("${file}")
endforeach()
