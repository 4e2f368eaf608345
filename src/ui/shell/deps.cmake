# The session service and the single-instance handshake.
find_package(Qt6 REQUIRED COMPONENTS DBus)
target_link_libraries(${KESTRUM_TARGET} PUBLIC Qt6::DBus)
