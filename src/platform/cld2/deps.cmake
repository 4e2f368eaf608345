# CLD2 ships no pkg-config file; the library and headers sit in the default paths.
find_library(KESTRUM_CLD2_LIBRARY NAMES cld2 REQUIRED)
find_path(KESTRUM_CLD2_INCLUDE cld2/public/compact_lang_det.h REQUIRED)
target_include_directories(${KESTRUM_TARGET} SYSTEM PRIVATE ${KESTRUM_CLD2_INCLUDE})
target_link_libraries(${KESTRUM_TARGET} PUBLIC ${KESTRUM_CLD2_LIBRARY})
