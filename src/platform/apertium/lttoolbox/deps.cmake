# In-process morphological analysis (lttoolbox); its headers include libxml2's.
pkg_check_modules(LTTOOLBOX REQUIRED IMPORTED_TARGET lttoolbox)
pkg_check_modules(LIBXML2 REQUIRED IMPORTED_TARGET libxml-2.0)
pkg_check_modules(ICU_IO REQUIRED IMPORTED_TARGET icu-io icu-uc)
target_include_directories(${KESTRUM_TARGET} SYSTEM PRIVATE ${LIBXML2_INCLUDE_DIRS})
target_link_libraries(${KESTRUM_TARGET} PUBLIC PkgConfig::LTTOOLBOX PkgConfig::ICU_IO)
