// Where the stand-in and Win32 part on purpose. These tests run against the stand-in here and
// against the real gdi32, user32 and kernel32 on Windows (under Wine on the build machine).
// Every case agrees with Win32 unless this table lists it, with its reason: a listed case is
// checked against the stand-in and, against Win32, reported as a known difference instead.
#pragma once

namespace standin_test {

// Against Win32: the reason, after reporting the case; against the stand-in: null. An id that
// the table does not hold fails the test that asks.
const char* KnownDifference(const char* id);

}  // namespace standin_test
