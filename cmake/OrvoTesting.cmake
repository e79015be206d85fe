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

# orvo_add_valgrind_test(<name> COMMAND <program> <args...> [SUPPRESSIONS <files...>]
#                        [LEAK_KINDS <kinds>] [DISPLAY] [TIMEOUT <s>])
# Runs a program under Valgrind's memory check: any invalid access or a leak of the given kinds
# (definite and indirect unless told) fails it. DISPLAY gives it a virtual display of its own, as
# orvo_add_display_test does. Where Valgrind (or, for DISPLAY, Xvfb) is missing nothing is
# registered.
function(orvo_add_valgrind_test name)
    cmake_parse_arguments(T "DISPLAY" "LEAK_KINDS;TIMEOUT" "COMMAND;SUPPRESSIONS" ${ARGN})
    if(NOT VALGRIND)
        return()
    endif()
    if(NOT T_LEAK_KINDS)
        set(T_LEAK_KINDS definite,indirect)
    endif()
    set(valgrind_command ${VALGRIND} --quiet --leak-check=full --errors-for-leak-kinds=${T_LEAK_KINDS}
        --error-exitcode=9)
    foreach(file ${T_SUPPRESSIONS})
        list(APPEND valgrind_command --suppressions=${file})
    endforeach()
    if(T_DISPLAY)
        set(timeout_argument)
        if(T_TIMEOUT)
            set(timeout_argument TIMEOUT ${T_TIMEOUT})
        endif()
        orvo_add_display_test(${name} COMMAND ${valgrind_command} ${T_COMMAND} LABELS valgrind ${timeout_argument})
    else()
        add_test(NAME ${name} COMMAND ${valgrind_command} ${T_COMMAND})
        set_tests_properties(${name} PROPERTIES LABELS valgrind)
        if(T_TIMEOUT)
            set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT})
        endif()
    endif()
endfunction()
