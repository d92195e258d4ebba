# The installed LV2 bundle against the LV2 schemas (lv2_validate) and through lilv's discovery.
# The parameters against the VST3's are checked by the host tests (tests/host/Lv2BundleTest.cpp).
if (TARGET Thrumwell_LV2_Turtle)
    add_test (NAME Lv2Bundle.ValidatesAndIsFoundWhereInstalled
        COMMAND bash "${CMAKE_SOURCE_DIR}/tests/lv2/ValidateBundle.sh"
            "${CMAKE_SOURCE_DIR}/scripts/install-bundles.sh"
            "${CMAKE_BINARY_DIR}/Thrumwell_artefacts/$<CONFIG>"
            "${THRUMWELL_LV2_URI}")
    set_tests_properties (Lv2Bundle.ValidatesAndIsFoundWhereInstalled PROPERTIES TIMEOUT 120)
endif()
