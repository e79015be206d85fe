# orvo_add_test(<name> SOURCES <files...> LIBS <targets...>)
# One GoogleTest executable per module; ctest sees each test case on its own.
include(GoogleTest)
function(orvo_add_test name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    orvo_warnings(${name})
    target_link_libraries(${name} PRIVATE ${T_LIBS} orvo_test_support GTest::gtest GTest::gmock GTest::gtest_main)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        PROPERTIES LABELS "${T_LABELS}")
endfunction()
