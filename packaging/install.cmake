# Desktop integration: the launcher that gives the clock its working folder,
# the desktop entry, the icon, the AppStream metainfo, and the .deb package.
include(${CMAKE_CURRENT_LIST_DIR}/launcher.cmake)

set(NIRP_APP_ID io.github.nirp.Nirp)

get_property(nirp_multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
if(nirp_multi_config)
    set(nirp_launch_dir "${CMAKE_CURRENT_BINARY_DIR}/$<CONFIG>")
else()
    set(nirp_launch_dir "${CMAKE_CURRENT_BINARY_DIR}")
endif()

# The build-tree launcher runs the tools just built, so a developer can try a
# fresh build without installing it. Tools not built here are looked up as usual.
set(nirp_built_voices "")
set(nirp_built_clock "")
if(TARGET nirp-voices)
    set(nirp_built_voices "$<TARGET_FILE:nirp-voices>")
endif()
if(TARGET nirp)
    set(nirp_built_clock "$<TARGET_FILE:nirp>")
endif()
nirp_configure_launcher("${nirp_launch_dir}/nirp-launch" "${nirp_built_voices}" "${nirp_built_clock}")

# The installed launcher finds nirp and nirp-voices beside itself in bin.
nirp_configure_launcher("${CMAKE_CURRENT_BINARY_DIR}/for-install/nirp-launch" "" "")
install(PROGRAMS "${CMAKE_CURRENT_BINARY_DIR}/for-install/nirp-launch"
    DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT desktop)

install(FILES ${NIRP_APP_ID}.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT desktop)
install(FILES ${NIRP_APP_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT desktop)
install(FILES nirp.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT desktop)
install(FILES copyright
    DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT desktop)

# One .deb holding every component: cpack -G DEB in the build folder.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME nirp)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Nirp developers")
set(CPACK_PACKAGE_CONTACT "Nirp developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desk clock that speaks the time")
# Debian wants the long description in lines of under 80 characters.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Nirp shows the time as a digital label or an analog face and speaks it\n"
    "aloud from recorded voice clips: on request, at a chosen interval inside\n"
    "a daily window of hours, and while its daily alarm rings. Each language\n"
    "has its own folder of clips; the launcher nirp-launch prepares voices\n"
    "for the bundled languages on first start.")
set(CPACK_RESOURCE_FILE_LICENSE "${CMAKE_CURRENT_LIST_DIR}/copyright")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Nirp developers")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Libraries come from dpkg-shlibdeps; the voice data and the fonts are not linked, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "espeak-ng-data")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk")
set(CPACK_SOURCE_GENERATOR TXZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/" "/\\\\.cache/")
include(CPack)
