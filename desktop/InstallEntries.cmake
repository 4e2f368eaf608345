# Install step: writes the desktop entry and the D-Bus service file with the
# installed program's absolute path. Set before: KESTRUM_ENTRY_TEMPLATES,
# KESTRUM_BINDIR, KESTRUM_DATADIR (as GNUInstallDirs gives them).

function(kestrum_under_prefix out dir)
    if(IS_ABSOLUTE "${dir}")
        set(${out} "${dir}" PARENT_SCOPE)
    else()
        set(${out} "${CMAKE_INSTALL_PREFIX}/${dir}" PARENT_SCOPE)
    endif()
endfunction()

kestrum_under_prefix(bindir "${KESTRUM_BINDIR}")
kestrum_under_prefix(datadir "${KESTRUM_DATADIR}")
set(program "${bindir}/kestrum")

# A plain path goes as it is; any other is one quoted argument: the desktop
# entry escapes " ` $ \ inside the quotes, then every backslash once more as a
# string value, and writes % as %%; the D-Bus daemon reads shell-like quotes.
if(program MATCHES "^[A-Za-z0-9/._+-]+$")
    set(desktop_exec "${program}")
    set(dbus_exec "${program}")
else()
    string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" quoted "${program}")
    set(dbus_exec "\"${quoted}\"")
    string(REPLACE "\\" "\\\\" quoted "${quoted}")
    string(REPLACE "%" "%%" quoted "${quoted}")
    set(desktop_exec "\"${quoted}\"")
    if(program MATCHES "[\n\r]")
        message(FATAL_ERROR "The program's path cannot hold a line break: ${program}")
    endif()
endif()

function(kestrum_install_entry template destination exec)
    get_filename_component(name "${template}" NAME)
    string(REGEX REPLACE "\\.in$" "" name "${name}")
    set(file "$ENV{DESTDIR}${destination}/${name}")
    message(STATUS "Installing: ${file}")
    set(KESTRUM_EXEC "${exec}")
    configure_file("${template}" "${file}" @ONLY
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${file}")
    set(CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_MANIFEST_FILES}" PARENT_SCOPE)
endfunction()

kestrum_install_entry("${KESTRUM_ENTRY_TEMPLATES}/org.kestrum.Kestrum.desktop.in"
    "${datadir}/applications" "${desktop_exec}")
kestrum_install_entry("${KESTRUM_ENTRY_TEMPLATES}/org.kestrum.Kestrum.service.in"
    "${datadir}/dbus-1/services" "${dbus_exec}")
