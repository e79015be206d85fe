# Reads the Windows module's export directory and imports with the cross binutils' objdump:
# the module names itself NAME (Orvo_Win32.dll or Orvo_Win64.dll), exports exactly VSTPluginMain
# and main at the same address, and imports only Windows' own libraries (everything else is
# linked in).
# cmake -DOBJDUMP=<objdump> -DMODULE=<dll> -DNAME=<file name> -P CheckExports.cmake
execute_process(COMMAND ${OBJDUMP} -p ${MODULE} OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "${OBJDUMP} -p ${MODULE} failed")
endif()

set(errors "")
if(NOT dump MATCHES "\nName[ \t]+[0-9a-fA-F]+ ([^\n]*)\n")
    string(APPEND errors "no export directory\n")
elseif(NOT CMAKE_MATCH_1 STREQUAL NAME)
    string(APPEND errors "the export directory names the module '${CMAKE_MATCH_1}'\n")
endif()

string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table[^\n]*\n(([ \t]+\\[[ 0-9]+\\] [^\n]+\n)*)" names "${dump}")
string(REGEX MATCHALL "\\] [^\n]+" names "${CMAKE_MATCH_1}")
string(REPLACE "] " "" names "${names}")
list(SORT names)
if(NOT names STREQUAL "VSTPluginMain;main")
    string(APPEND errors "exported names: '${names}', expected VSTPluginMain and main\n")
endif()

string(REGEX MATCHALL "\\+base\\[[ 0-9]+\\] +[0-9a-fA-F]+" entries "${dump}")
set(addresses "")
foreach(entry ${entries})
    string(REGEX REPLACE "^.* " "" address "${entry}")
    list(APPEND addresses ${address})
endforeach()
list(REMOVE_DUPLICATES addresses)
list(LENGTH addresses distinct)
if(NOT distinct EQUAL 1)
    string(APPEND errors "the exports lead to ${distinct} addresses (${addresses}), expected one\n")
endif()

string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
string(REPLACE "DLL Name: " "" imports "${imports}")
foreach(library ${imports})
    string(TOLOWER "${library}" lower)
    if(NOT lower MATCHES "^(kernel32|user32|msvcrt|advapi32|ws2_32|shell32|gdi32|ole32)\\.dll$")
        string(APPEND errors "imports ${library}, which Windows does not bring\n")
    endif()
endforeach()

if(errors)
    message(FATAL_ERROR "${MODULE}:\n${errors}")
endif()
message(STATUS "${MODULE}: exports ${names}, imports ${imports}")
