# Hardening compiler and linker flags for every target of a normal build,
# included before the targets are made. On Linux these are the flags Debian
# expects of a package:
#   PIE, -fstack-protector-strong, -fstack-clash-protection, -fcf-protection
#   (x86 only), _FORTIFY_SOURCE in the optimised builds (glibc's checking
#   variants need the optimiser), -Wl,-z,relro,-z,now. Fortify is level 3
#   there, a superset of level 2: level 2 checks only copies into objects
#   whose size is known when compiling, and kalvo-export makes none, so it
#   would have no checked call at all; level 3 also checks sizes known only
#   at run time.
# With MinGW-w64: the stack protector and _FORTIFY_SOURCE (both served by the
# static libssp), stack clash probes, and a relocatable image (ASLR, 64-bit
# address space) with data execution prevention. Windows takes nothing from
# -fcf-protection, and relro and immediate binding are ELF terms.
#
# The sanitizer and fuzzing builds go without them: the checking variants of
# the libc functions would bypass ASan's interceptors.

option(KALVO_HARDENING_FLAGS "Build with the hardening compiler and linker flags" ON)

if(KALVO_HARDENING_FLAGS AND NOT KALVO_SANITIZE AND NOT KALVO_FUZZ
   AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  include(CheckCXXCompilerFlag)

  set(kalvo_optimised "$<OR:$<CONFIG:Release>,$<CONFIG:RelWithDebInfo>,$<CONFIG:MinSizeRel>>")
  # -U first: some compilers define their own level, and a second definition
  # would be a warning, which -Werror makes an error.
  if(WIN32)
    set(kalvo_fortify_level 2)
  else()
    set(kalvo_fortify_level 3)
  endif()
  add_compile_options(
      -fstack-protector-strong
      "$<${kalvo_optimised}:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=${kalvo_fortify_level}>")
  # The driver links the stack protector's runtime (libssp with MinGW).
  add_link_options(-fstack-protector-strong)

  check_cxx_compiler_flag(-fstack-clash-protection KALVO_HAVE_STACK_CLASH_PROTECTION)
  if(KALVO_HAVE_STACK_CLASH_PROTECTION)
    add_compile_options(-fstack-clash-protection)
  endif()

  if(WIN32)
    add_link_options(-Wl,--dynamicbase,--high-entropy-va,--nxcompat)
  elseif(NOT APPLE)
    # -fcf-protection exists only for x86 targets.
    check_cxx_compiler_flag(-fcf-protection KALVO_HAVE_CF_PROTECTION)
    if(KALVO_HAVE_CF_PROTECTION)
      add_compile_options(-fcf-protection)
      # The linker marks a program as protected (IBT and SHSTK) only when
      # every object in it is marked. The project's objects and GCC's
      # runtime (libstdc++, libgcc, crtbegin) are; Debian 12's glibc start
      # files (Scrt1.o, crti.o, crtn.o) are not, as that glibc is built
      # without CET, so the mark is set here. Their code uses plain calls
      # and returns (nothing a shadow stack objects to); the loader of a
      # glibc without CET ignores the mark.
      add_link_options(-Wl,-z,ibt,-z,shstk)
    endif()
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
    include(CheckPIESupported)
    check_pie_supported()
    add_link_options(-Wl,-z,relro,-z,now)
  endif()
endif()
