pkg_check_modules(TESSERACT REQUIRED IMPORTED_TARGET tesseract lept)
target_link_libraries(${KESTRUM_TARGET} PRIVATE PkgConfig::TESSERACT)
# Only to set the OpenMP thread count of the threads that call Tesseract.
find_package(OpenMP REQUIRED COMPONENTS CXX)
target_link_libraries(${KESTRUM_TARGET} PRIVATE OpenMP::OpenMP_CXX)
