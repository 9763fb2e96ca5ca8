# Installs both libraries and exports them so that a host project can write
#   find_package(Tavro REQUIRED)
#   target_link_libraries(app Tavro::tavro)
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(TARGETS xmlguard vuna tavro EXPORT TavroTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/vuna/include/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/inc/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tavro)
install(EXPORT TavroTargets NAMESPACE Tavro:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Tavro)

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/TavroConfig.cmake.in
  ${PROJECT_BINARY_DIR}/TavroConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Tavro)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/TavroConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/TavroConfig.cmake ${PROJECT_BINARY_DIR}/TavroConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Tavro)
