pkg_check_modules(HUNSPELL REQUIRED IMPORTED_TARGET hunspell)
target_link_libraries(${KESTRUM_TARGET} PUBLIC PkgConfig::HUNSPELL)
