# X11 backends: global hot keys, selections, synthetic key presses, the
# frontmost window. All requests go through xcb on Qt's own connection.
pkg_check_modules(KESTRUM_X11 REQUIRED IMPORTED_TARGET xcb xcb-keysyms xcb-xkb xcb-res xcb-shm xcb-xtest xcb-xfixes x11)
target_link_libraries(${KESTRUM_TARGET} PUBLIC PkgConfig::KESTRUM_X11)
