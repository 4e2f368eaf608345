# The about window's link addresses come from the build configuration; an
# empty address leaves its button disabled.
target_compile_definitions(${KESTRUM_TARGET} PRIVATE
    KESTRUM_WEBSITE_URL="${KESTRUM_WEBSITE_URL}"
    KESTRUM_MESSENGER_URL="${KESTRUM_MESSENGER_URL}"
    KESTRUM_SOCIAL_URL="${KESTRUM_SOCIAL_URL}")
