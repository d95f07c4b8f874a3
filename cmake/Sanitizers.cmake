# AddressSanitizer and UndefinedBehaviorSanitizer for everything built here, with no recovery.
if(BLITFIELD_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
if(BLITFIELD_GENERIC_PIXELS)
  add_compile_definitions(BLITFIELD_GENERIC_PIXELS=1)
endif()
