# The ThreadSanitizer stress program (stress/ThreadStress.cpp). ThreadSanitizer can't share a
# tree with AddressSanitizer, so this is a tree of its own (scripts/run-thread-stress.sh) that
# builds only the plug-in's library, JUCE included, and the one program, all with -fsanitize=thread:
# a race inside the framework code our threads call is reported too.

if (NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message (FATAL_ERROR "The thread stress needs clang: configure with -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++")
endif()

set (THRUMWELL_TSAN_FLAGS "-fsanitize=thread -fno-omit-frame-pointer")
string (APPEND CMAKE_C_FLAGS " ${THRUMWELL_TSAN_FLAGS}")
string (APPEND CMAKE_CXX_FLAGS " ${THRUMWELL_TSAN_FLAGS}")
string (APPEND CMAKE_EXE_LINKER_FLAGS " -fsanitize=thread")
string (APPEND CMAKE_SHARED_LINKER_FLAGS " -fsanitize=thread")

add_executable (thrumwell_thread_stress "${CMAKE_SOURCE_DIR}/stress/ThreadStress.cpp"
    "${CMAKE_SOURCE_DIR}/tests/support/TestEnvironment.cpp")
thrumwell_link_core (thrumwell_thread_stress)
target_include_directories (thrumwell_thread_stress PRIVATE "${CMAKE_SOURCE_DIR}/tests")
