# The hardening flags Debian builds its packages with.
option(ZALMER_HARDENING "Build with Debian's hardening flags" ON)
if(ZALMER_HARDENING)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  add_compile_options(-fstack-protector-strong)
  # Fortified calls need the optimiser. The sanitizer build checks the same
  # calls itself, and the fortified versions would bypass its checks.
  if(NOT ZALMER_SANITIZE)
    add_compile_definitions($<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
  endif()
  add_link_options(-Wl,-z,relro -Wl,-z,now)
  include(CheckPIESupported)
  check_pie_supported()
endif()
