# CLI11, the command-line parser of osvane-cli and devsim, as the target osvane_cli11. It is
# header-only under /usr/include/CLI. The Windows build must not see the rest of /usr/include,
# so both builds reach it through a directory that holds only a link to it.
set(cli11_include_dir ${CMAKE_BINARY_DIR}/cli11-include)
file(MAKE_DIRECTORY ${cli11_include_dir})
if(NOT EXISTS ${cli11_include_dir}/CLI)
  file(CREATE_LINK /usr/include/CLI ${cli11_include_dir}/CLI SYMBOLIC)
endif()
add_library(osvane_cli11 INTERFACE)
# SYSTEM: the project's warning flags are for our code, not for CLI11's.
target_include_directories(osvane_cli11 SYSTEM INTERFACE ${cli11_include_dir})
