# Install rules of the public library, included by install_and_package.cmake.
# Under the prefix:
#   POSIX    LIBDIR/libkalvo.so.1.2.0 with libkalvo.so.1 (component
#            libkalvo1); include/kalvo.h, LIBDIR/libkalvo.a, the libkalvo.so
#            link, LIBDIR/cmake/kalvo/ and LIBDIR/pkgconfig/kalvo.pc
#            (component libkalvo-dev);
#   Windows  kalvo-1.dll beside the programs, include/kalvo.h,
#            lib/libkalvo.dll.a, lib/libkalvo.a, lib/cmake/kalvo/ and
#            lib/pkgconfig/kalvo.pc.
# The CMake package and the .pc find everything relative to where they lie,
# so that any prefix works.
include(CMakePackageConfigHelpers)

if(WIN32)
  set(kalvo_runtime_dir .)
else()
  set(kalvo_runtime_dir ${CMAKE_INSTALL_BINDIR})
endif()
install(TARGETS kalvo_shared EXPORT kalvoTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT libkalvo1
          NAMELINK_COMPONENT libkalvo-dev
  RUNTIME DESTINATION ${kalvo_runtime_dir} COMPONENT libkalvo1
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT libkalvo-dev)
install(TARGETS kalvo_static EXPORT kalvoTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT libkalvo-dev)
# A Release build's static library holds fat objects, which carry the
# optimiser's form beside the machine code for the programs' link-time
# optimisation (libkalvo/library.cmake); the one installed keeps only the
# machine code, as a static library for others should.
get_target_property(kalvo_lto kalvo_api INTERPROCEDURAL_OPTIMIZATION)
if(kalvo_lto AND CMAKE_OBJCOPY)
  install(CODE "
    set(archive \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/$<TARGET_FILE_NAME:kalvo_static>\")
    execute_process(COMMAND \"${CMAKE_OBJCOPY}\" -D \"--remove-section=.gnu.lto_*\" \"\${archive}\"
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR \"cannot remove the link-time sections from \${archive}\")
    endif()" COMPONENT libkalvo-dev)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/libkalvo/include/kalvo.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT libkalvo-dev)

# find_package(kalvo 1.2 CONFIG REQUIRED): kalvo::kalvo (shared) and
# kalvo::kalvo_static; any 1.x at least as new as asked for will do.
set(kalvo_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/kalvo)
install(EXPORT kalvoTargets NAMESPACE kalvo:: DESTINATION ${kalvo_cmake_dir}
        COMPONENT libkalvo-dev)
configure_package_config_file(${PROJECT_SOURCE_DIR}/packaging/kalvoConfig.cmake.in
  ${PROJECT_BINARY_DIR}/kalvoConfig.cmake INSTALL_DESTINATION ${kalvo_cmake_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/kalvoConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/kalvoConfig.cmake ${PROJECT_BINARY_DIR}/kalvoConfigVersion.cmake
        DESTINATION ${kalvo_cmake_dir} COMPONENT libkalvo-dev)

# pkg-config: the prefix is found from the .pc's own folder.
set(kalvo_pc_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH KALVO_PC_TO_PREFIX /${kalvo_pc_dir} /)
string(REGEX REPLACE "/$" "" KALVO_PC_TO_PREFIX "${KALVO_PC_TO_PREFIX}")
configure_file(${PROJECT_SOURCE_DIR}/packaging/kalvo.pc.in ${PROJECT_BINARY_DIR}/kalvo.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/kalvo.pc DESTINATION ${kalvo_pc_dir} COMPONENT libkalvo-dev)

# Each Debian package carries the copyright file and the change log in its
# own documentation folder.
if(NOT WIN32)
  foreach(package libkalvo1 libkalvo-dev)
    install(FILES ${PROJECT_BINARY_DIR}/copyright ${PROJECT_BINARY_DIR}/changelog.gz
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${package})
  endforeach()
endif()
