# Offline renders must give the same bits on every x86-64 machine: no fused multiply-adds, no
# fast-math, no tuning for the build machine's processor.
add_compile_options (-ffp-contract=off -fno-fast-math)

# Our own sources build with warnings as errors (GCC, the compiler of the main build); JUCE's
# module sources, compiled into the same targets, keep their warnings as warnings.
function (thrumwell_our_sources_warnings_as_errors)
    if (NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        return()
    endif()

    set (directories "${CMAKE_SOURCE_DIR}")
    set (targets)
    while (directories)
        list (POP_FRONT directories directory)
        get_property (here DIRECTORY "${directory}" PROPERTY BUILDSYSTEM_TARGETS)
        get_property (below DIRECTORY "${directory}" PROPERTY SUBDIRECTORIES)
        list (APPEND targets ${here})
        list (APPEND directories ${below})
    endwhile()

    foreach (target ${targets})
        get_target_property (type ${target} TYPE)
        if (type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
            continue()
        endif()

        get_target_property (sources ${target} SOURCES)
        get_target_property (sourceDir ${target} SOURCE_DIR)
        foreach (source ${sources})
            if (source MATCHES "^\\$<")
                continue()
            endif()
            get_filename_component (path "${source}" ABSOLUTE BASE_DIR "${sourceDir}")
            if (path MATCHES "^${CMAKE_SOURCE_DIR}/(source|tests|bench|fuzz|stress|tools)/.*\\.cpp$")
                set_property (SOURCE "${source}" TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_OPTIONS -Werror)
            endif()
        endforeach()
    endforeach()
endfunction()
