// The table of known differences, and its report: each case as it is met, and all of them once
// more at the end of the run. A run of the whole suite also fails on an entry no test asked
// for, so the table holds exactly the cases that differ.
#include "known_differences.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace standin_test {
namespace {

#ifdef _WIN32
// Fixed when the tests are built. When true, KnownDifference hands out reasons and its callers
// leave the listed checks out; when false, it answers null and the same checks run.
constexpr bool kAgainstWin32 = true;
#else
constexpr bool kAgainstWin32 = false;
#endif

// The id is the exact text a test passes to KnownDifference, so changing it here means changing it
// in the test too. The met flag starts false, is set by KnownDifference and is read by Report at
// the end of the run, which is why the table is not const.
struct Entry {
  const char* id;
  const char* reason;
  bool met = false;
};

// Kinds of reason: refused on purpose; not used by the plug-in; Wine differs from documented
// Win32 (where Wine, our Windows here, is the one at fault); the emulator's extras on Windows.
Entry table[] = {
    // GDI
    {"CreateDIBSection: bottom-up",
     "refused on purpose: the stand-in makes top-down DIBs only, the kind the plug-in and the "
     "emulator make; Win32 makes bottom-up ones too"},
    {"CreateDIBSection: a header longer than BITMAPV5HEADER",
     "refused on purpose: the colour table lies behind the header, so the stand-in trusts no "
     "header longer than Windows defines; Wine makes the DIB where no table is read. The "
     "plug-in passes a BITMAPINFOHEADER"},
    {"CreateDIBSection: 4 bits per pixel",
     "not used by the plug-in: Win32 makes 4-bit DIBs; the pixel rules have no such format"},
    {"CreateDIBSection: a side above 32767",
     "not used by the plug-in, which asks for no store with a side above 32767: Win32 makes "
     "larger DIBs while memory lasts; the stand-in refuses them"},
    {"CreateDIBSection: another colour table",
     "refused on purpose: the pixels know one colour table at depth 8 (and black, white at "
     "depth 1), the one the plug-in and the emulator pass; Win32 takes any table"},
    {"CreateBitmap: colour bitmaps",
     "not used by the plug-in, which makes no bitmap with CreateBitmap: Win32 makes "
     "device-dependent bitmaps of any depth; the stand-in makes monochrome ones only"},
    {"CreateBitmap: a zero side",
     "not used by the plug-in: Win32 hands out its stock 1 x 1 monochrome bitmap; the stand-in "
     "refuses"},
    {"CreateBitmap: a negative side",
     "not used by the plug-in: Wine makes a bitmap; the stand-in refuses"},
    {"CreateBitmap: a side above 32767",
     "not used by the plug-in: Win32 makes larger bitmaps while memory lasts; the stand-in "
     "refuses them"},
    {"BitBlt: other raster operations",
     "not used by the plug-in, which copies through a DC with SRCCOPY only: Win32 carries out "
     "every ternary raster operation; the stand-in refuses all but SRCCOPY, SRCAND, SRCPAINT "
     "and NOTSRCCOPY"},
    {"BitBlt: a negative width or height",
     "not used by the plug-in: Win32 mirrors the copy; the stand-in refuses it"},
    {"BitBlt: into the default bitmap",
     "refused on purpose: Win32 draws into the 1 x 1 stock bitmap that every fresh DC holds and "
     "all DCs share; the stand-in keeps it black, so that no host sees another's drawing there. "
     "The plug-in draws only into DCs that hold its own bitmaps or the host's"},
    {"BitBlt: a colour into a 1-bit DIB section",
     "not used by the plug-in, which makes no 1-bit DIB section: Wine takes a colour to the "
     "nearer of the section's two table colours; the stand-in's 1-bit bitmaps all follow the "
     "rule of monochrome bitmaps, where only white becomes white"},
    {"DeleteObject: a DC",
     "not used by the plug-in, which deletes its DCs with DeleteDC: Win32 deletes a DC given to "
     "DeleteObject too; the stand-in refuses a handle of the wrong kind"},
    // USER
    {"PostMessageA: to (HWND)-1",
     "not used by the plug-in, which posts nothing: Wine takes (HWND)-1 as a broadcast to the "
     "top-level windows and answers TRUE; the stand-in has no broadcast and refuses it"},
    {"PostMessageA: the limit of 10000 messages",
     "Wine differs from documented Win32: PostMessage documents a limit of 10,000 posted "
     "messages per queue, which the stand-in keeps; Wine posts without a limit"},
    {"DispatchMessageA: a null message",
     "not used by the plug-in, which dispatches the message it took: Wine faults; the stand-in "
     "answers 0"},
    {"TranslateMessage: WM_CHAR",
     "Wine differs from documented Win32: TranslateMessage answers nonzero for the four key "
     "messages, or when it posts a character message, and zero otherwise; Wine answers TRUE for "
     "every message from WM_KEYFIRST to WM_KEYLAST. The stand-in follows the documentation"},
    {"TranslateMessage: a null message",
     "not used by the plug-in, which translates the message it took: Wine answers TRUE; the "
     "stand-in answers FALSE"},
    {"TranslateMessage: Ctrl+2",
     "Wine differs from documented Win32: on the US layout Ctrl+2 makes no character, and Wine "
     "posts WM_CHAR '?' (its mark for none, converted to ANSI). The stand-in posts nothing"},
    {"TranslateMessage: Shift with Caps Lock",
     "Wine differs from documented Win32: Shift with Caps Lock on makes a lower-case letter, "
     "and Wine makes an upper-case one. The stand-in makes the lower-case letter"},
    {"GetKeyboardState: a null buffer",
     "not used by the plug-in, which passes its own 256 bytes: Wine answers TRUE; the stand-in "
     "answers FALSE"},
};

// Matches the whole id, case included, and gives null if there is none. The result points into the
// table, so a flag set through it is kept. The first match wins: a second entry with the same id
// would never be marked as met and would fail a run of the whole suite.
Entry* Find(const char* id) {
  for (Entry& e : table) {
    if (std::strcmp(e.id, id) == 0) return &e;
  }
  return nullptr;
}

// After the last test: the differences met, and the entries that no test asked for.
class Report : public ::testing::Environment {
 public:
  // GoogleTest calls this once all tests have run, when the met flags are final. A failure added
  // here belongs to no single test but still fails the run.
  void TearDown() override {
    // "*" is the default filter. With any other one some tests may be left out, and their entries
    // are rightly unmet. The text is compared as it stands, so even a pattern that happens to
    // match every test, such as "*.*", turns the check off.
    const bool wholeSuite = std::string(GTEST_FLAG_GET(filter)) == "*";
    for (const Entry& e : table) {
      if (kAgainstWin32 && e.met) std::printf("[ KNOWN    ] %s: %s\n", e.id, e.reason);
      if (wholeSuite && !e.met) ADD_FAILURE() << "no test asks for the known difference " << e.id;
    }
  }
};

// The initialiser registers the environment before main starts, so no main function has to know of
// it. GoogleTest takes ownership of the object, so it must not be deleted here. The pointer itself
// is never read, hence maybe_unused.
[[maybe_unused]] ::testing::Environment* const report =
    ::testing::AddGlobalTestEnvironment(new Report);

}  // namespace

const char* KnownDifference(const char* id) {
  Entry* e = Find(id);
  if (e == nullptr) {
    ADD_FAILURE() << "not in the table of known differences: " << id;
    return nullptr;
  }
  e->met = true;
  if (!kAgainstWin32) return nullptr;
  std::printf("[ KNOWN    ] %s (not checked against Win32)\n", id);
  // The reason is a string literal, so the caller may keep the pointer for as long as it likes.
  return e->reason;
}

}  // namespace standin_test
