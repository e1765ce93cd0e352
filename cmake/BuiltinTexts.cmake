# osvane_builtin_texts(<output .cpp> <catalog .ini> <keys header>): a build step that writes
# the table of built-in texts (text/builtin_texts.h) from the catalog, and fails the build when
# the catalog and the keys header do not name the same entries.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
function(osvane_builtin_texts output catalog keys_header)
  set(generator ${CMAKE_SOURCE_DIR}/cmake/generate_builtin_texts.py)
  add_custom_command(OUTPUT ${output}
    COMMAND ${Python3_EXECUTABLE} ${generator} ${catalog} ${keys_header} ${output}
    DEPENDS ${generator} ${catalog} ${keys_header}
    COMMENT "Writing the built-in texts from ${catalog}"
    VERBATIM)
endfunction()
