# Read by cpack before it builds a package (CPACK_PROJECT_CONFIG_FILE in
# cmake/Packaging.cmake). Without dpkg-shlibdeps cpack would build a package
# that names no dependency at all: stop instead.
if(CPACK_GENERATOR STREQUAL "DEB")
  find_program(ZAR_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(NOT ZAR_DPKG_SHLIBDEPS)
    message(FATAL_ERROR "dpkg-shlibdeps (Debian package dpkg-dev) is needed to compute "
      "the package's dependencies: scripts/install-deps --package installs it.")
  endif()
endif()
