# Installs the SDK an app developer builds against:
#   PREFIX/include/           the platform's headers (vuna/), the library's
#                             (tavro/) and the device runtime's (vuna-sim/)
#   PREFIX/lib/               the static libraries and the CMake package
#   PREFIX/bin/               tavro-adserver, and vuna-sim with its
#                             resource folder vuna-sim.res
#   PREFIX/share/tavro/Res    the library's own resources, both profiles
#   PREFIX/share/tavro/web    the device's page
#   PREFIX/share/tavro/campaigns  tavro-adserver's campaign files: sample.json,
#                             the catalog it loads by default, and example.json
# so that a host project can write
#   find_package(Tavro REQUIRED)
#   tavro_add_app(my-app SOURCES main.cpp RESOURCES res)
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(TARGETS xmlguard vuna tavro vuna_device tools_common adserver_process vuna_sim_core tavro_device
  EXPORT TavroTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/vuna/include/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/inc/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tavro)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/tools/simulator/include/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT TavroTargets NAMESPACE Tavro:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Tavro)

install(TARGETS tavro-adserver vuna-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_BINARY_DIR}/tools/simulator/vuna-sim.res DESTINATION ${CMAKE_INSTALL_BINDIR})
set(TAVRO_INSTALL_RES_DIR ${CMAKE_INSTALL_DATADIR}/tavro/Res)
set(TAVRO_INSTALL_WEB_DIR ${CMAKE_INSTALL_DATADIR}/tavro/web)
set(TAVRO_INSTALL_ADSERVER ${CMAKE_INSTALL_BINDIR}/tavro-adserver)
install(DIRECTORY ${TAVRO_LIBRARY_RES_DIR}/ DESTINATION ${TAVRO_INSTALL_RES_DIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/tools/simulator/web/ DESTINATION ${TAVRO_INSTALL_WEB_DIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/tools/adserver/campaigns/ DESTINATION ${CMAKE_INSTALL_DATADIR}/tavro/campaigns)

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/TavroConfig.cmake.in
  ${PROJECT_BINARY_DIR}/TavroConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Tavro
  PATH_VARS TAVRO_INSTALL_RES_DIR TAVRO_INSTALL_WEB_DIR TAVRO_INSTALL_ADSERVER)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/TavroConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/TavroConfig.cmake ${PROJECT_BINARY_DIR}/TavroConfigVersion.cmake
  ${PROJECT_SOURCE_DIR}/cmake/TavroApp.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Tavro)
