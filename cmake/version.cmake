# One version for everything we ship: the project version, plus the git description between
# releases. A release is the commit tagged v<project version>; it is called exactly that version.
# Any other commit is <project version>+<commits since that tag, or since the first commit
# while there is no such tag>.g<short hash>, with ".dirty" when tracked files differ from the
# commit. The "+" sorts after the release for dpkg and is legal in Windows file names.
#
# Worked out at build time, not at configure time, so a commit never leaves a stale version in
# an existing build folder. Target orvo_version_info gives <orvo_version.h>:
#   ORVO_VERSION "1.0.0+12.g1a2b3c4"    ORVO_VERSION_MAJOR/MINOR/PATCH    ORVO_VERSION_COMMITS
# and ${CMAKE_BINARY_DIR}/version.txt holds the string alone, for the package scripts.
set(ORVO_VERSION_DIR ${CMAKE_BINARY_DIR}/generated)
add_custom_target(orvo_version_files
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DOUTPUT_DIR=${ORVO_VERSION_DIR}
          -DVERSION_TXT=${CMAKE_BINARY_DIR}/version.txt -DPROJECT_VERSION=${PROJECT_VERSION}
          -P ${CMAKE_CURRENT_LIST_DIR}/write-version.cmake
  BYPRODUCTS ${ORVO_VERSION_DIR}/orvo_version.h ${CMAKE_BINARY_DIR}/version.txt
  COMMENT "Version from git"
  VERBATIM)
add_library(orvo_version_info INTERFACE)
target_include_directories(orvo_version_info INTERFACE ${ORVO_VERSION_DIR})
add_dependencies(orvo_version_info orvo_version_files)
