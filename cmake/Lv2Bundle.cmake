# The LV2 bundle's turtle. JUCE's generator (run after every link of Thrumwell_LV2) writes
# files that no validator accepts and that give choice parameters' scale points in normalised
# values; thrumwell-lv2-turtle then rewrites all three from the same processor. It runs again
# whenever the library or the generator changes, so the bundle in the artefacts folder (the one
# scripts/install.sh installs) always carries the corrected files.
if (TARGET Thrumwell_LV2 AND TARGET thrumwell-lv2-turtle)
    set (THRUMWELL_LV2_STAMP "${CMAKE_BINARY_DIR}/lv2-turtle.stamp")
    # The processor installs its factory presets on construction: give it a scratch home. It
    # needs no display either (JUCE would otherwise try ":0.0", whoever's server that is).
    set (THRUMWELL_LV2_HOME "${CMAKE_BINARY_DIR}/lv2-turtle-home")

    add_custom_command (OUTPUT "${THRUMWELL_LV2_STAMP}"
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${THRUMWELL_LV2_HOME}"
        COMMAND "${CMAKE_COMMAND}" -E env "HOME=${THRUMWELL_LV2_HOME}"
            "XDG_CONFIG_HOME=${THRUMWELL_LV2_HOME}/.config" "XDG_DATA_HOME=${THRUMWELL_LV2_HOME}/.local/share"
            "XDG_DOCUMENTS_DIR=${THRUMWELL_LV2_HOME}/Documents" DISPLAY=none
            "$<TARGET_FILE:thrumwell-lv2-turtle>" "$<TARGET_FILE:Thrumwell_LV2>"
        COMMAND "${CMAKE_COMMAND}" -E touch "${THRUMWELL_LV2_STAMP}"
        DEPENDS thrumwell-lv2-turtle Thrumwell_LV2
        COMMENT "Writing the LV2 bundle's turtle"
        VERBATIM)
    add_custom_target (Thrumwell_LV2_Turtle ALL DEPENDS "${THRUMWELL_LV2_STAMP}")
endif()
