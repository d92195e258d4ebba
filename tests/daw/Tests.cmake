# The end-to-end test in a real DAW: Ardour 7 (headless, dummy backend) loads the VST3 and the
# LV2 build, installed into a scratch home, plays notes, exports, saves and reopens. Python
# drives it; the Lua scripts run inside Ardour.
find_package (Python3 COMPONENTS Interpreter)

if (TARGET Thrumwell_VST3 AND TARGET Thrumwell_LV2_Turtle AND TARGET thrumwell-render AND Python3_Interpreter_FOUND)
    add_test (NAME ArdourHost.PlaysSavesAndReopensThePlugin
        COMMAND "${Python3_EXECUTABLE}" "${CMAKE_SOURCE_DIR}/tests/daw/ArdourSessionTest.py"
            --artefacts "${CMAKE_BINARY_DIR}/Thrumwell_artefacts/$<CONFIG>"
            --install "${CMAKE_SOURCE_DIR}/scripts/install-bundles.sh"
            --render "$<TARGET_FILE:thrumwell-render>"
            --work "${CMAKE_BINARY_DIR}/test-tmp/ardour-session"
            --timeout 45)
    set_tests_properties (ArdourHost.PlaysSavesAndReopensThePlugin PROPERTIES TIMEOUT 150 LABELS "daw")

    add_test (NAME ArdourHost.SequencerPlaysInStepWithTheTransport
        COMMAND "${Python3_EXECUTABLE}" "${CMAKE_SOURCE_DIR}/tests/daw/ArdourSequencerTest.py"
            --artefacts "${CMAKE_BINARY_DIR}/Thrumwell_artefacts/$<CONFIG>"
            --install "${CMAKE_SOURCE_DIR}/scripts/install-bundles.sh"
            --render "$<TARGET_FILE:thrumwell-render>"
            --work "${CMAKE_BINARY_DIR}/test-tmp/ardour-sequencer"
            --timeout 45)
    set_tests_properties (ArdourHost.SequencerPlaysInStepWithTheTransport PROPERTIES TIMEOUT 120 LABELS "daw")
endif()
