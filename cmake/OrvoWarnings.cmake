# The warnings every target of ours compiles with. They turn into errors where our own front
# door and CI ask for it (CMAKE_COMPILE_WARNING_AS_ERROR, set by the Makefile), so a packager's
# newer or older compiler cannot break a build over a new warning.
function(orvo_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
        -Wno-sign-conversion)
endfunction()
