# Cross build for s390x, a big-endian 64-bit host, with Debian's cross
# compiler (package g++-s390x-linux-gnu). The programs and tests run under
# qemu-user (package qemu-user or qemu-user-static):
#   cmake -S . -B build-s390x -DCMAKE_TOOLCHAIN_FILE=cmake/s390x-linux-gnu.cmake
# GoogleTest must be built for the same host first; .ci/cross.sh does it all.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(KALVO_CROSS_TRIPLE s390x-linux-gnu)
set(KALVO_CROSS_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
