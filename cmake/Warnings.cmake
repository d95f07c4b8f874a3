# Warnings worth having, all of them errors.
function(blitfield_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Werror -Wshadow -Wnon-virtual-dtor -Wcast-align -Wunused
    -Woverloaded-virtual -Wnull-dereference -Wformat=2
    # GCC 12 reports std::string concatenation at -O2 and above as overlapping memcpy
    # (a known false positive of its -Wrestrict).
    $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)
endfunction()
