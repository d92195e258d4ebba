# The built Standalone app itself, started under a private X display against damaged settings
# files (tests/standalone/SettingsFileStart.sh).
if (TARGET Thrumwell_Standalone)
    add_test (NAME Standalone.StartsWhateverItsSettingsFileHolds
        COMMAND "${CMAKE_SOURCE_DIR}/scripts/run-with-xvfb.sh" bash
            "${CMAKE_SOURCE_DIR}/tests/standalone/SettingsFileStart.sh" $<TARGET_FILE:Thrumwell_Standalone>)
    set_tests_properties (Standalone.StartsWhateverItsSettingsFileHolds PROPERTIES TIMEOUT 180)
endif()
