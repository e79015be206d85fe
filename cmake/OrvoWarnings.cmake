# The warnings every target of ours compiles with. They turn into errors where our own front
# door and CI ask for it (CMAKE_COMPILE_WARNING_AS_ERROR, set by the Makefile), so a packager's
# newer or older compiler cannot break a build over a new warning.
function(orvo_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
        -Wno-sign-conversion)
    # Once -O3 inlines GCC 12's libstdc++, its flow warnings report overlapping copies inside
    # string concatenation ("a" + b) and writes past vectors being grown, where none can happen.
    # On that compiler these warnings stay, but never stop a build.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
        target_compile_options(${target} PRIVATE -Wno-error=restrict -Wno-error=stringop-overflow
            -Wno-error=array-bounds -Wno-error=stringop-overread)
    endif()
endfunction()
