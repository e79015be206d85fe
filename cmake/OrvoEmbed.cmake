# orvo_embed_binary(<target> <symbol> <file>)
# Adds to <target> a source that places <file> into read-only data under the C++ names
#   extern const unsigned char <symbol>[];  extern const unsigned long long <symbol>_size;
# declared in namespace zulib::embedded. The bytes are pulled in with the assembler's .incbin,
# so large images cost nothing at compile time.
function(orvo_embed_binary target symbol file)
    set(out ${CMAKE_CURRENT_BINARY_DIR}/embed_${symbol}.cpp)
    file(WRITE ${out}.in
"// Generated: embeds @FILE@\n\
namespace zulib::embedded {\n\
__asm__(\".section .rodata\\n\"\n\
        \".balign 16\\n\"\n\
        \".globl @SYMBOL@_bytes\\n\"\n\
        \".hidden @SYMBOL@_bytes\\n\"\n\
        \"@SYMBOL@_bytes:\\n\"\n\
        \".incbin \\\"@FILE@\\\"\\n\"\n\
        \"@SYMBOL@_end:\\n\"\n\
        \".byte 0\\n\"\n\
        \".balign 8\\n\"\n\
        \".globl @SYMBOL@_length\\n\"\n\
        \".hidden @SYMBOL@_length\\n\"\n\
        \"@SYMBOL@_length:\\n\"\n\
        \".quad @SYMBOL@_end - @SYMBOL@_bytes\\n\"\n\
        \".previous\\n\");\n\
extern const unsigned char @SYMBOL@[] __asm__(\"@SYMBOL@_bytes\");\n\
extern const unsigned long long @SYMBOL@_size __asm__(\"@SYMBOL@_length\");\n\
} // namespace zulib::embedded\n")
    set(FILE ${file})
    set(SYMBOL ${symbol})
    configure_file(${out}.in ${out} @ONLY)
    set_source_files_properties(${out} PROPERTIES OBJECT_DEPENDS ${file})
    target_sources(${target} PRIVATE ${out})
endfunction()
