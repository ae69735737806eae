# Where `cmake --install` puts the program: the programs, their help page and the
# decoders keep the build's layout (program folder, plugin folder beside it) under
# lib/zelvoran, and bin/ gets links to the programs; the desktop entry, the MIME types
# and the icon go where the desktop looks for them.
include(GNUInstallDirs)
set(ZV_INSTALL_HOME ${CMAKE_INSTALL_LIBDIR}/zelvoran)
set(ZV_INSTALL_PROGRAM_DIR ${ZV_INSTALL_HOME}/bin)
set(ZV_INSTALL_PLUGIN_DIR ${ZV_INSTALL_HOME}/plugin)

# Installs the program into the program folder and links it from bin/.
function(zv_install_program target)
  install(TARGETS ${target} RUNTIME DESTINATION ${ZV_INSTALL_PROGRAM_DIR})
  install(CODE "
    set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${target}\")
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(CREATE_LINK \"../${ZV_INSTALL_PROGRAM_DIR}/${target}\" \"\${link}\" SYMBOLIC)
    message(STATUS \"Linking: \${link}\")")
endfunction()
