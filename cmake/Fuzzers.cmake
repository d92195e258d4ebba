# libFuzzer targets for the hostile-input paths (state blobs, preset files, default notes, the
# Standalone's settings file).
# A separate build tree configured with clang; scripts/run-fuzzers.sh sets it up and runs them.
# Everything in this tree, JUCE included, is built with the sanitizers, so a fault anywhere on
# the input's path is reported.

if (NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message (FATAL_ERROR "The fuzzers need clang: configure with -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++")
endif()

set (THRUMWELL_SANITIZE_FLAGS
    "-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer")

# The values at the end of this directory apply to every target in it, including the plug-in's
# shared-code library defined before this file is included.
string (APPEND CMAKE_C_FLAGS " ${THRUMWELL_SANITIZE_FLAGS}")
string (APPEND CMAKE_CXX_FLAGS " ${THRUMWELL_SANITIZE_FLAGS}")
string (APPEND CMAKE_EXE_LINKER_FLAGS " -fsanitize=address,undefined")
string (APPEND CMAKE_SHARED_LINKER_FLAGS " -fsanitize=address,undefined")

# The tools' folders were added before this file, with the flags of that time: give their
# targets the sanitizers too.
separate_arguments (thrumwell_sanitize_list UNIX_COMMAND "${THRUMWELL_SANITIZE_FLAGS}")
file (GLOB thrumwell_tool_dirs LIST_DIRECTORIES true "${CMAKE_SOURCE_DIR}/tools/*")
foreach (dir ${thrumwell_tool_dirs})
    if (EXISTS "${dir}/CMakeLists.txt")
        get_property (targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
        foreach (target ${targets})
            target_compile_options (${target} PRIVATE ${thrumwell_sanitize_list})
            target_link_options (${target} PRIVATE -fsanitize=address,undefined)
        endforeach()
    endif()
endforeach()

add_custom_target (thrumwell_fuzzers)

function (thrumwell_add_fuzzer target source)
    add_executable (${target} "${CMAKE_SOURCE_DIR}/fuzz/${source}")
    thrumwell_link_core (${target})
    target_link_options (${target} PRIVATE -fsanitize=fuzzer)
    add_dependencies (thrumwell_fuzzers ${target})
endfunction()

thrumwell_add_fuzzer (thrumwell_state_fuzzer StateFuzzer.cpp)
thrumwell_add_fuzzer (thrumwell_preset_fuzzer PresetFuzzer.cpp)
thrumwell_add_fuzzer (thrumwell_default_notes_fuzzer DefaultNotesFuzzer.cpp)
thrumwell_add_fuzzer (thrumwell_process_block_fuzzer ProcessBlockFuzzer.cpp)
thrumwell_add_fuzzer (thrumwell_settings_fuzzer SettingsFileFuzzer.cpp)

# The renderer's MIDI reader and its whole `midi` command, run in-process.
thrumwell_add_fuzzer (thrumwell_midi_file_fuzzer MidiFileFuzzer.cpp)
target_link_libraries (thrumwell_midi_file_fuzzer PRIVATE thrumwell_render_core)

# Through the component's setState: the VST3 wrapper (the guarded copy, cmake/Vst3Wrapper.cmake)
# is compiled into the fuzzer, which calls its factory as a host would.
thrumwell_add_fuzzer (thrumwell_vst3_state_fuzzer Vst3StateFuzzer.cpp)
target_sources (thrumwell_vst3_state_fuzzer PRIVATE "${THRUMWELL_VST3_WRAPPER_SOURCE}")

# Through the LV2 state interface: the LV2 wrapper (the generated copy, cmake/Lv2Wrapper.cmake)
# is compiled into the fuzzer, which instantiates it through its descriptor as a host would.
thrumwell_add_fuzzer (thrumwell_lv2_state_fuzzer Lv2StateFuzzer.cpp)
target_sources (thrumwell_lv2_state_fuzzer PRIVATE "${THRUMWELL_LV2_WRAPPER_SOURCE}")

# The non-GUI test programs, built in this tree with the same sanitizers, so JUCE compiles with
# them once for both; scripts/run-fuzzers.sh runs them with ctest.
option (THRUMWELL_SANITIZER_TESTS "Build the test programs with the sanitizers too" ON)

if (THRUMWELL_SANITIZER_TESTS)
    enable_testing()
    include (cmake/Tests.cmake)

    add_custom_target (thrumwell_sanitizer_tests)
    set (targets thrumwell_tools_tests thrumwell-render)
    foreach (folder ${THRUMWELL_CORE_TEST_FOLDERS})
        list (APPEND targets thrumwell_${folder}_tests)
    endforeach()
    foreach (target ${targets})
        if (TARGET ${target})
            add_dependencies (thrumwell_sanitizer_tests ${target})
        endif()
    endforeach()
endif()
