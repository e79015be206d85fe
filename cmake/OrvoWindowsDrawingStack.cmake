# The editor's drawing stack for a Windows build: pixman, cairo, libpng, FreeType and pugixml,
# cross-built statically by scripts/build-windows-stack.sh (`make win-drawing-stack`) into
# ~/.cache/orvo/<target>/<key>; zlib is Debian's libz-mingw-w64-dev. Defines the imported
# targets Orvo::cairo (with FreeType, libpng, pixman and zlib behind it), Orvo::freetype and
# Orvo::pugixml, and ORVO_WINDOWS_STACK_PREFIX.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(orvo_stack_target x86_64-w64-mingw32)
else()
    set(orvo_stack_target i686-w64-mingw32)
endif()

# The prefix follows from the source packages at hand; a prefix given on the command line wins.
if(NOT ORVO_WINDOWS_STACK_PREFIX)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env ORVO_DEBIAN_SOURCES=${ORVO_DEBIAN_SOURCES}
                bash ${PROJECT_SOURCE_DIR}/scripts/build-windows-stack.sh --print-prefix ${orvo_stack_target}
        OUTPUT_VARIABLE orvo_stack_prefix
        OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE orvo_stack_result)
    if(NOT orvo_stack_result EQUAL 0)
        set(orvo_stack_prefix "")
    endif()
else()
    set(orvo_stack_prefix ${ORVO_WINDOWS_STACK_PREFIX})
endif()
if(NOT orvo_stack_prefix OR NOT EXISTS "${orvo_stack_prefix}/stack.txt")
    message(FATAL_ERROR "The Windows drawing stack for ${orvo_stack_target} is not built "
                        "(${orvo_stack_prefix}): run `make win-drawing-stack`")
endif()
set(ORVO_WINDOWS_STACK_PREFIX ${orvo_stack_prefix})
message(STATUS "Windows drawing stack: ${ORVO_WINDOWS_STACK_PREFIX}")
# A rebuilt stack (new source packages) configures the build again.
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${ORVO_WINDOWS_STACK_PREFIX}/stack.txt)

function(orvo_stack_library name file)
    cmake_parse_arguments(L "" "" "INCLUDES;LINKS" ${ARGN})
    set(path ${ORVO_WINDOWS_STACK_PREFIX}/lib/${file})
    if(NOT EXISTS ${path})
        message(FATAL_ERROR "The Windows drawing stack lacks ${path}: run `make win-drawing-stack` again")
    endif()
    add_library(Orvo::${name} STATIC IMPORTED GLOBAL)
    set(includes "")
    foreach(dir IN LISTS L_INCLUDES)
        list(APPEND includes ${ORVO_WINDOWS_STACK_PREFIX}/include/${dir})
    endforeach()
    set_target_properties(Orvo::${name} PROPERTIES IMPORTED_LOCATION ${path}
        INTERFACE_INCLUDE_DIRECTORIES "${includes}" INTERFACE_LINK_LIBRARIES "${L_LINKS}")
endfunction()

# zlib as Debian's package installs it into the toolchain's root; the static archive, not the
# import library of its DLL.
set(orvo_zlib /usr/${orvo_stack_target}/lib/libz.a)
if(NOT EXISTS ${orvo_zlib})
    message(FATAL_ERROR "No ${orvo_zlib}: install libz-mingw-w64-dev (scripts/install-deps.sh)")
endif()
add_library(Orvo::zlib STATIC IMPORTED GLOBAL)
set_target_properties(Orvo::zlib PROPERTIES IMPORTED_LOCATION ${orvo_zlib})

orvo_stack_library(pixman libpixman-1.a INCLUDES pixman-1)
orvo_stack_library(png libpng16.a INCLUDES libpng16 "" LINKS Orvo::zlib)
orvo_stack_library(freetype libfreetype.a INCLUDES freetype2 LINKS Orvo::zlib)
orvo_stack_library(cairo libcairo.a INCLUDES cairo
                   LINKS Orvo::freetype Orvo::png Orvo::pixman Orvo::zlib ssp)
orvo_stack_library(pugixml libpugixml.a INCLUDES "")
