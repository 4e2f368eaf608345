if(KESTRUM_SANITIZE)
    # Every finding ends the program, except a null argument to a function
    # declared non-null: that one can be suppressed (a check that ends the
    # program cannot), for Qt's own header code (cmake/ubsan-suppressions.txt).
    # scripts/test halts on any report that is not suppressed.
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined
                        -fsanitize-recover=nonnull-attribute)
    add_link_options(-fsanitize=address,undefined)
endif()
