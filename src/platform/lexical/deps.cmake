# Lexical sentence embeddings: Hunspell stems, Snowball stems, zlib for the
# dictzip files of the bilingual word lists.
pkg_check_modules(HUNSPELL REQUIRED IMPORTED_TARGET hunspell)
pkg_check_modules(ZLIB REQUIRED IMPORTED_TARGET zlib)
find_path(STEMMER_INCLUDE_DIR libstemmer.h REQUIRED)
find_library(STEMMER_LIBRARY stemmer REQUIRED)
target_include_directories(${KESTRUM_TARGET} PRIVATE "${STEMMER_INCLUDE_DIR}")
target_link_libraries(${KESTRUM_TARGET} PRIVATE PkgConfig::HUNSPELL PkgConfig::ZLIB "${STEMMER_LIBRARY}")
