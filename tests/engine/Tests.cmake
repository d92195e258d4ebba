# The real-time test program: it replaces the global allocation functions to count what the
# audio thread allocates, so it lives in its own program and cannot disturb the other tests.
file (GLOB THRUMWELL_REALTIME_TEST_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/engine/realtime/*.cpp")

if (THRUMWELL_REALTIME_TEST_SOURCES)
    add_executable (thrumwell_realtime_tests ${THRUMWELL_REALTIME_TEST_SOURCES}
        "${CMAKE_SOURCE_DIR}/tests/support/TestMain.cpp")
    thrumwell_link_core (thrumwell_realtime_tests)
    target_include_directories (thrumwell_realtime_tests PRIVATE "${CMAKE_SOURCE_DIR}/tests")
    target_link_libraries (thrumwell_realtime_tests PRIVATE thrumwell_test_support GTest::gtest)
    gtest_discover_tests (thrumwell_realtime_tests DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "THRUMWELL_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp")
endif()
