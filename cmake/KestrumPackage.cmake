# The Debian package: `cpack -G DEB` in a build folder (see README). Library
# dependencies come from dpkg-shlibdeps; the data the program reads at run
# time is listed here.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "kestrum")
set(CPACK_PACKAGE_VENDOR "Kestrum")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tray application keeping a searchable library of prompts")
set(CPACK_PACKAGE_DESCRIPTION "Kestrum keeps a local, searchable library of prompts: a text, a text with a
screenshot, or a screenshot alone, captured from any application by global
hot keys. It runs in the system tray of an X11 session.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(KESTRUM_PACKAGE_MAINTAINER "Kestrum developers" CACHE STRING "Maintainer field of the Debian package")

set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KESTRUM_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
if(KESTRUM_WEBSITE_URL)
    set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${KESTRUM_WEBSITE_URL}")
endif()

# Every control's symbol comes from this font.
set(KESTRUM_PACKAGE_DEPENDS fonts-material-design-icons-iconfont)
# Without these the program runs, with less: text recognition per language,
# person detection, translation and word classes of tags, lemmas, thesauri and
# dictionaries of the meaning search.
set(KESTRUM_PACKAGE_RECOMMENDS
    tesseract-ocr-eng tesseract-ocr-rus tesseract-ocr-deu tesseract-ocr-fra tesseract-ocr-spa tesseract-ocr-ita
    tesseract-ocr-por tesseract-ocr-chi-sim tesseract-ocr-chi-tra tesseract-ocr-jpn tesseract-ocr-kor
    tesseract-ocr-ara tesseract-ocr-ukr
    opencv-data
    apertium apertium-eng-spa apertium-fr-es apertium-spa-ita apertium-rus-ukr cg3
    hunspell-en-us hunspell-ru hunspell-de-de hunspell-fr hunspell-es hunspell-it hunspell-pt-pt hunspell-uk
    hunspell-ar
    mythes-en-us mythes-ru mythes-de mythes-fr mythes-es mythes-it mythes-pt-pt mythes-uk mythes-ar
    wordnet-base
    dict-freedict-deu-eng dict-freedict-eng-deu dict-freedict-fra-eng dict-freedict-eng-fra
    dict-freedict-spa-eng dict-freedict-eng-spa dict-freedict-ita-eng dict-freedict-eng-ita
    dict-freedict-por-eng dict-freedict-eng-por dict-freedict-eng-rus dict-freedict-deu-rus
    dict-freedict-deu-spa dict-freedict-fra-rus dict-freedict-ita-rus)
list(JOIN KESTRUM_PACKAGE_DEPENDS ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
list(JOIN KESTRUM_PACKAGE_RECOMMENDS ", " CPACK_DEBIAN_PACKAGE_RECOMMENDS)

include(CPack)
