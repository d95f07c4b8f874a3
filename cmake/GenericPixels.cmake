# Every pixel copy through the generic path, for a run of the suite that catches a fast path
# drifting from it.
if(BLITFIELD_GENERIC_PIXELS)
  add_compile_definitions(BLITFIELD_GENERIC_PIXELS=1)
endif()
