# AddressSanitizer and UndefinedBehaviorSanitizer for the test build: every
# report stops the program, so a test that triggers one fails. The hardening
# stays on but for _FORTIFY_SOURCE (cmake/Hardening.cmake leaves it out).
option(ZALMER_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(ZALMER_SANITIZE)
  set(ZALMER_SANITIZE_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_compile_options(${ZALMER_SANITIZE_FLAGS} -U_FORTIFY_SOURCE)
  add_link_options(${ZALMER_SANITIZE_FLAGS})
endif()
