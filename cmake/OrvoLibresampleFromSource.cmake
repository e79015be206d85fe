# libresample for a cross build: compiled from the upstream tarball of Debian's source package
# (scripts/install-deps.sh downloads it with apt-get source), unpacked into the build tree.
# Sets ORVO_LIBRESAMPLE_LIBRARY (a target) and ORVO_LIBRESAMPLE_INCLUDE_DIR like the native lookup.
set(ORVO_DEBIAN_SOURCES "$ENV{HOME}/.cache/orvo/debian-sources" CACHE PATH
    "Where scripts/install-deps.sh keeps the Debian source packages the cross build compiles")
file(GLOB orvo_libresample_tarball "${ORVO_DEBIAN_SOURCES}/libresample/libresample_*.orig.tar.gz")
list(LENGTH orvo_libresample_tarball orvo_libresample_found)
if(NOT orvo_libresample_found EQUAL 1)
    message(FATAL_ERROR "No libresample source tarball in ${ORVO_DEBIAN_SOURCES}/libresample: "
                        "run scripts/install-deps.sh")
endif()

set(orvo_libresample_root ${CMAKE_BINARY_DIR}/third-party)
file(ARCHIVE_EXTRACT INPUT ${orvo_libresample_tarball} DESTINATION ${orvo_libresample_root})
file(GLOB orvo_libresample_dir LIST_DIRECTORIES true "${orvo_libresample_root}/libresample-*")
# What the library's configure script would find on any C99 system.
file(WRITE ${orvo_libresample_root}/config/config.h "#define HAVE_INTTYPES_H 1\n")

add_library(orvo_libresample STATIC
    ${orvo_libresample_dir}/src/resample.c
    ${orvo_libresample_dir}/src/resamplesubs.c
    ${orvo_libresample_dir}/src/filterkit.c)
target_include_directories(orvo_libresample
    PUBLIC ${orvo_libresample_dir}/include
    PRIVATE ${orvo_libresample_root}/config)
target_compile_options(orvo_libresample PRIVATE -w)
set(ORVO_LIBRESAMPLE_LIBRARY orvo_libresample)
set(ORVO_LIBRESAMPLE_INCLUDE_DIR ${orvo_libresample_dir}/include)
