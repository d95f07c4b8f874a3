# AddressSanitizer and UndefinedBehaviorSanitizer for everything built here, with no recovery.
if(BLITFIELD_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
# Coverage for libFuzzer in everything the fuzz targets run: the plug-in, the emulator, the
# stand-in and the pixel rules.
if(BLITFIELD_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
