# Command-line tools live in tools/, one folder each with its own CMakeLists.txt.
file (GLOB THRUMWELL_TOOL_DIRS LIST_DIRECTORIES true "${CMAKE_SOURCE_DIR}/tools/*")
foreach (dir ${THRUMWELL_TOOL_DIRS})
    if (EXISTS "${dir}/CMakeLists.txt")
        add_subdirectory ("${dir}")
    endif()
endforeach()
