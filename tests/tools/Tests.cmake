# The command-line renderer's tests: its logic runs in-process through render::runTool, and a
# smoke test runs the built binary itself.
if (TARGET thrumwell_render_core)
    file (GLOB THRUMWELL_TOOLS_TEST_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/tools/*.cpp")
    add_executable (thrumwell_tools_tests ${THRUMWELL_TOOLS_TEST_SOURCES}
        "${CMAKE_SOURCE_DIR}/tests/support/TestMain.cpp")
    thrumwell_link_core (thrumwell_tools_tests)
    target_include_directories (thrumwell_tools_tests PRIVATE "${CMAKE_SOURCE_DIR}/tests")
    target_link_libraries (thrumwell_tools_tests PRIVATE thrumwell_test_support thrumwell_render_core GTest::gtest GTest::gmock)
    # The signal tests stop the real binary.
    add_dependencies (thrumwell_tools_tests thrumwell-render)
    target_compile_definitions (thrumwell_tools_tests PRIVATE
        THRUMWELL_RENDER_BINARY="$<TARGET_FILE:thrumwell-render>")
    gtest_discover_tests (thrumwell_tools_tests DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "THRUMWELL_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp")

    # The binary itself, in a throw-away home so the factory presets land nowhere real.
    set (home "${CMAKE_BINARY_DIR}/test-tmp/render-binary-home")
    add_test (NAME RenderToolBinary.WritesTheDemo
        COMMAND sh -c "rm -rf \"$0\" && mkdir -p \"$0\" && HOME=\"$0\" XDG_CONFIG_HOME=\"$0/.config\" XDG_DATA_HOME=\"$0/.local/share\" XDG_CACHE_HOME=\"$0/.cache\" \"$1\" demo -o \"$0/demo.wav\" && test -s \"$0/demo.wav\""
                "${home}" $<TARGET_FILE:thrumwell-render>)
    add_test (NAME RenderToolBinary.FailsOnAnUnknownCommand
        COMMAND $<TARGET_FILE:thrumwell-render> dance)
    set_tests_properties (RenderToolBinary.FailsOnAnUnknownCommand PROPERTIES WILL_FAIL TRUE)
endif()
