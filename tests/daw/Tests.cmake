# The end-to-end test in a real DAW: Ardour 7 (headless, dummy backend) loads the built VST3,
# plays notes, exports, saves and reopens. Python drives it; the Lua scripts run inside Ardour.
find_package (Python3 COMPONENTS Interpreter)

if (TARGET Thrumwell_VST3 AND TARGET thrumwell-render AND Python3_Interpreter_FOUND)
    add_test (NAME ArdourHost.PlaysSavesAndReopensThePlugin
        COMMAND "${Python3_EXECUTABLE}" "${CMAKE_SOURCE_DIR}/tests/daw/ArdourSessionTest.py"
            --bundle "$<GENEX_EVAL:$<TARGET_PROPERTY:Thrumwell_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>"
            --render "$<TARGET_FILE:thrumwell-render>"
            --work "${CMAKE_BINARY_DIR}/test-tmp/ardour-session"
            --timeout 45)
    set_tests_properties (ArdourHost.PlaysSavesAndReopensThePlugin PROPERTIES TIMEOUT 150 LABELS "daw")
endif()
