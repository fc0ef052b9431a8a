# Hardening of every program, as Debian builds its packages: position-
# independent executables, a stack protector, the format-string check, a
# read-only relocation table bound at start (relro and bindnow), and, in an
# optimised build, the C library's checked string and memory functions.
include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
add_link_options(LINKER:-z,relro LINKER:-z,now)

# _FORTIFY_SOURCE works from what the optimiser knows of each buffer's size,
# so a Debug (-O0) build goes without it, and glibc warns when it is asked
# for there. A sanitized build (the tests, the fuzz targets) goes without it
# as well: the sanitizers do not see inside the checked functions, and check
# every access themselves.
if(NOT KX_SANITIZE AND NOT KX_FUZZ)
  add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
endif()
