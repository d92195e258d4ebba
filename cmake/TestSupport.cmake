# What the test programs, the benchmarks and the fuzzers share: the temporary home that keeps
# them out of the real user's folders, and the snapshot of a processor's saved state. Built
# once per build tree.
if (NOT TARGET thrumwell_test_support)
    add_library (thrumwell_test_support STATIC
        "${CMAKE_SOURCE_DIR}/tests/support/TestEnvironment.cpp"
        "${CMAKE_SOURCE_DIR}/tests/support/StateSnapshot.cpp")
    thrumwell_link_core (thrumwell_test_support)
    target_include_directories (thrumwell_test_support PUBLIC "${CMAKE_SOURCE_DIR}/tests")
endif()
