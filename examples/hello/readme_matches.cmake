# The README shows examples/hello/main.cpp as a program for the emulated host: it must be the
# same code, without the file's opening comment.
#   cmake -DREADME=README.md -DSOURCE=examples/hello/main.cpp -P readme_matches.cmake
file(READ "${SOURCE}" source)
string(REGEX REPLACE "^(//[^\n]*\n)+" "" code "${source}")
file(READ "${README}" readme)
string(FIND "${readme}" "```cpp\n${code}```" at)
if(at EQUAL -1)
  message(FATAL_ERROR "README.md does not show ${SOURCE} as it stands")
endif()
