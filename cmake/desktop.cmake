# The reader as a Linux program: a sound set-up for the first start, the
# launcher, and what `cmake --install` puts where (GNU install folders,
# DESTDIR honoured). Included after the reader and the issue are defined.
include(GNUInstallDirs)
set(KT11_VERSION 1.0)
set(KT11_LIBEXEC ${CMAKE_INSTALL_LIBEXECDIR}/kt11)
set(KT11_SHARE_ISSUE ${CMAKE_INSTALL_DATADIR}/kt11/issue11)

# SOUND.CFG: detect the device (the host's sound output), defaults, 44100 Hz,
# 16-bit stereo; so a first start goes to the intro. SETUP still asks.
add_custom_command(
  OUTPUT ${ISSUE_OUT}/SOUND.CFG
  COMMAND sh -c "printf '\\377\\377\\377\\377\\377\\377\\377\\377\\377\\377\\104\\254\\012\\000' > \"$1\"" sh ${ISSUE_OUT}/SOUND.CFG
  DEPENDS ${ISSUE_GEN}/directory.cpp
  COMMENT "Sound settings for the first start"
  VERBATIM)

# Where the installed program finds the installed issue, and the build's
# issue, for the line that tells a lost user where to look.
file(RELATIVE_PATH KT11_ISSUE_FROM_LIBEXEC ${CMAKE_INSTALL_PREFIX}/${KT11_LIBEXEC}
     ${CMAKE_INSTALL_PREFIX}/${KT11_SHARE_ISSUE})
target_compile_definitions(kt11 PRIVATE
  KT11_INSTALLED_ISSUE="${KT11_ISSUE_FROM_LIBEXEC}"
  KT11_BUILD_ISSUE="${ISSUE_OUT}")

# The launcher, twice: build/kt11-launch runs build/kt11 on a per-user copy of
# build/issue; the installed bin/kt11 finds libexec and share from bin.
function(kt11_launcher out program issue ktbuild)
  set(KT11_LAUNCH_PROGRAM ${program})
  set(KT11_LAUNCH_ISSUE ${issue})
  set(KT11_LAUNCH_KTBUILD ${ktbuild})
  set(PROJECT_VERSION ${KT11_VERSION})
  configure_file(${CMAKE_SOURCE_DIR}/tools/desktop/kt11-launch.in ${out} @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                  WORLD_READ WORLD_EXECUTE)
endfunction()
kt11_launcher(${CMAKE_BINARY_DIR}/kt11-launch kt11 issue ktbuild)
file(RELATIVE_PATH KT11_PROGRAM_FROM_BIN ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${KT11_LIBEXEC}/kt11)
file(RELATIVE_PATH KT11_ISSUE_FROM_BIN ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${KT11_SHARE_ISSUE})
kt11_launcher(${CMAKE_BINARY_DIR}/installed/kt11 ${KT11_PROGRAM_FROM_BIN} ${KT11_ISSUE_FROM_BIN} ktbuild)

# `make run` builds this target: the reader, ktbuild, the issue and its SOUND.CFG.
add_custom_target(kt11-launch ALL DEPENDS ${ISSUE_OUT}/SOUND.CFG)
add_dependencies(kt11-launch kt11 ktbuild)

install(TARGETS kt11 RUNTIME DESTINATION ${KT11_LIBEXEC})
install(TARGETS ktbuild RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(PROGRAMS ${CMAKE_BINARY_DIR}/installed/kt11 DESTINATION ${CMAKE_INSTALL_BINDIR})
# Only the issue's own files: a reader run in build/issue may have left others.
install(DIRECTORY ${ISSUE_OUT}/ DESTINATION ${KT11_SHARE_ISSUE}
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
        FILES_MATCHING PATTERN "KT#11.DAT" PATTERN "*.MOD" PATTERN "*.S3M" PATTERN "SOUND.CFG")
install(FILES ${CMAKE_SOURCE_DIR}/tools/desktop/kt11.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 48 64 128 256)
  install(FILES ${CMAKE_SOURCE_DIR}/tools/desktop/icons/${size}x${size}/kt11.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/tools/desktop/kt11.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_SOURCE_DIR}/tools/desktop/ktbuild.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/NOTICE DESTINATION ${CMAKE_INSTALL_DOCDIR})
