# Debian's split OpenCV -dev packages ship no CMake config.
find_path(OPENCV_INCLUDE_DIR opencv2/objdetect.hpp PATHS /usr/include/opencv4 REQUIRED)
foreach(module core imgproc objdetect)
    find_library(OPENCV_${module}_LIBRARY NAMES opencv_${module} REQUIRED)
    target_link_libraries(${KESTRUM_TARGET} PRIVATE ${OPENCV_${module}_LIBRARY})
endforeach()
target_include_directories(${KESTRUM_TARGET} SYSTEM PRIVATE ${OPENCV_INCLUDE_DIR})
