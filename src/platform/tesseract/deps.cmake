pkg_check_modules(TESSERACT REQUIRED IMPORTED_TARGET tesseract lept)
target_link_libraries(${KESTRUM_TARGET} PRIVATE PkgConfig::TESSERACT)
