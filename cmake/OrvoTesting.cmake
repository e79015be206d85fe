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

# orvo_add_display_test(<name> COMMAND <program> <args...> [LABELS <labels...>] [TIMEOUT <s>])
# Runs a program that opens real X11 windows on a virtual display of its own (xvfb-run, one
# display for the whole program). Where Xvfb is missing nothing is registered.
find_program(XVFB_RUN xvfb-run)
find_program(VALGRIND valgrind)
function(orvo_add_display_test name)
    cmake_parse_arguments(T "" "TIMEOUT" "COMMAND;LABELS" ${ARGN})
    if(NOT XVFB_RUN)
        return()
    endif()
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    list(PREPEND T_LABELS x11)
    add_test(NAME ${name} COMMAND ${XVFB_RUN} -a -s "-screen 0 1920x1080x24 -noreset" ${T_COMMAND})
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}" TIMEOUT ${T_TIMEOUT})
endfunction()
