# Where `cmake --install` puts things (GNU layout under the prefix). The
# program finds its vision module relative to its own folder, so an installed
# tree works under any prefix or DESTDIR.
include(GNUInstallDirs)

set(KESTRUM_INSTALL_MODULEDIR "${CMAKE_INSTALL_LIBDIR}/kestrum")
file(RELATIVE_PATH KESTRUM_MODULE_DIR_FROM_BINDIR
    "${CMAKE_INSTALL_FULL_BINDIR}" "${CMAKE_INSTALL_FULL_LIBDIR}/kestrum")
# The program's place under the configured prefix (the autostart entry names
# it when the running program is that one).
set(KESTRUM_INSTALLED_PROGRAM "${CMAKE_INSTALL_FULL_BINDIR}/kestrum")
