# ZIP archives for backups: libzip in-process. Its CMake config needs tools
# Debian does not install, so it comes through pkg-config.
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
target_link_libraries(${KESTRUM_TARGET} PRIVATE PkgConfig::LIBZIP)
