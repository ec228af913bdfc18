# Cross build for i386, a little-endian 32-bit host, with Debian's cross
# compiler (package g++-i686-linux-gnu), whose default is x87 floating point.
# The programs and tests run under qemu-user (package qemu-user or
# qemu-user-static):
#   cmake -S . -B build-i686 -DCMAKE_TOOLCHAIN_FILE=cmake/i686-linux-gnu.cmake
# GoogleTest must be built for the same host first; .ci/cross.sh does it all.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(KALVO_CROSS_TRIPLE i686-linux-gnu)
set(KALVO_CROSS_QEMU qemu-i386)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
