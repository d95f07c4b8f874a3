# Read by CPack once for each generator (CPACK_PROJECT_CONFIG_FILE): what differs by package.
if(CPACK_GENERATOR STREQUAL "DEB")
  # A distribution's package: into /usr, binaries stripped.
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_STRIP_FILES ON)
endif()
