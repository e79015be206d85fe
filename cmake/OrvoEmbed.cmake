# orvo_embed_binary(<target> <symbol> <file>)
# Adds to <target> a source that places <file> into read-only data under the C++ names
#   extern const unsigned char <symbol>[];  extern const unsigned long long <symbol>_size;
# declared in namespace zulib::embedded. The bytes are pulled in with the assembler's .incbin,
# so large images cost nothing at compile time. Windows objects (COFF) know no hidden symbols nor
# a section stack, and call their read-only section .rdata.
function(orvo_embed_binary target symbol file)
    if(WIN32)
        set(SECTION ".section .rdata,\\\"dr\\\"")
        set(SECTION_END ".text")
        set(HIDDEN_BYTES "")
        set(HIDDEN_LENGTH "")
    else()
        set(SECTION ".section .rodata")
        set(SECTION_END ".previous")
        set(HIDDEN_BYTES "        \".hidden ${symbol}_bytes\\n\"\n")
        set(HIDDEN_LENGTH "        \".hidden ${symbol}_length\\n\"\n")
    endif()
    set(out ${CMAKE_CURRENT_BINARY_DIR}/embed_${symbol}.cpp)
    file(WRITE ${out}.in
"// Generated: embeds @FILE@\n\
namespace zulib::embedded {\n\
__asm__(\"@SECTION@\\n\"\n\
        \".balign 16\\n\"\n\
        \".globl @SYMBOL@_bytes\\n\"\n\
@HIDDEN_BYTES@\
        \"@SYMBOL@_bytes:\\n\"\n\
        \".incbin \\\"@FILE@\\\"\\n\"\n\
        \"@SYMBOL@_end:\\n\"\n\
        \".byte 0\\n\"\n\
        \".balign 8\\n\"\n\
        \".globl @SYMBOL@_length\\n\"\n\
@HIDDEN_LENGTH@\
        \"@SYMBOL@_length:\\n\"\n\
        \".quad @SYMBOL@_end - @SYMBOL@_bytes\\n\"\n\
        \"@SECTION_END@\\n\");\n\
extern const unsigned char @SYMBOL@[] __asm__(\"@SYMBOL@_bytes\");\n\
extern const unsigned long long @SYMBOL@_size __asm__(\"@SYMBOL@_length\");\n\
} // namespace zulib::embedded\n")
    set(FILE ${file})
    set(SYMBOL ${symbol})
    configure_file(${out}.in ${out} @ONLY)
    set_source_files_properties(${out} PROPERTIES OBJECT_DEPENDS ${file})
    target_sources(${target} PRIVATE ${out})
endfunction()
