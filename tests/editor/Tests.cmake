# The editor tests need a display: the program and its test discovery run against a private
# Xvfb display (scripts/run-with-xvfb.sh), so CI needs none. The other test programs stay
# display-free.
file (GLOB THRUMWELL_EDITOR_TEST_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/editor/*.cpp")

add_executable (thrumwell_editor_tests ${THRUMWELL_EDITOR_TEST_SOURCES}
    "${CMAKE_SOURCE_DIR}/tests/support/TestMain.cpp"
    "${CMAKE_SOURCE_DIR}/tests/support/TestEnvironment.cpp"
    "${CMAKE_SOURCE_DIR}/tests/support/WindowManagerAtoms.cpp")
thrumwell_link_core (thrumwell_editor_tests)
target_include_directories (thrumwell_editor_tests PRIVATE "${CMAKE_SOURCE_DIR}/tests")
find_package (X11 REQUIRED)
target_link_libraries (thrumwell_editor_tests PRIVATE GTest::gtest GTest::gmock X11::X11)
target_compile_definitions (thrumwell_editor_tests PRIVATE
    THRUMWELL_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
set_target_properties (thrumwell_editor_tests PROPERTIES
    CROSSCOMPILING_EMULATOR "${CMAKE_SOURCE_DIR}/scripts/run-with-xvfb.sh")

# A failed JUCE assertion or a leaked JUCE object (reported at exit) fails the test.
gtest_discover_tests (thrumwell_editor_tests DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "THRUMWELL_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp"
               FAIL_REGULAR_EXPRESSION "JUCE Assertion failure|Leaked objects detected")
