# What the Linux cross toolchain files share: Debian's cross compilers for
# KALVO_CROSS_TRIPLE, its libraries under /usr/TRIPLE, and qemu-user as the
# emulator through which CMake and CTest run the target's programs.
set(CMAKE_C_COMPILER ${KALVO_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${KALVO_CROSS_TRIPLE}-g++)

set(KALVO_CROSS_ROOT /usr/${KALVO_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH ${KALVO_CROSS_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Programs are linked statically, so that qemu needs no -L root holding the
# target's dynamic loader and libraries (with one, the guest would also see
# that root in place of the real /), and they start faster under qemu.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Without qemu the build still works, but has no tests.
find_program(KALVO_CROSS_EMULATOR NAMES ${KALVO_CROSS_QEMU} ${KALVO_CROSS_QEMU}-static)
if(KALVO_CROSS_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KALVO_CROSS_EMULATOR})
endif()
