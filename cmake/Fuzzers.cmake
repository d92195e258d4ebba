# libFuzzer targets for the hostile-input paths (state blobs, preset files, default notes).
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

add_custom_target (thrumwell_fuzzers)

foreach (name State Preset DefaultNotes)
    string (TOLOWER "${name}" lower)
    set (target thrumwell_${lower}_fuzzer)
    if (name STREQUAL "DefaultNotes")
        set (target thrumwell_default_notes_fuzzer)
    endif()

    add_executable (${target} "${CMAKE_SOURCE_DIR}/fuzz/${name}Fuzzer.cpp")
    thrumwell_link_core (${target})
    target_link_options (${target} PRIVATE -fsanitize=fuzzer)
    add_dependencies (thrumwell_fuzzers ${target})
endforeach()
