// Loading, the resolver and its logs, against the fake plug-in.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "fake_host.h"

#ifndef _WIN32
#include <dlfcn.h>
#endif

namespace {

// Lookups and calls are logged apart: the first shows which names the plug-in asked for, the
// second which entries it then called, with their arguments.
TEST(Loading, RegistrationComesInTheHostOrder) {
  auto host = LoadFake();
  ASSERT_TRUE(host->Loaded()) << host->LoadError();
  // Only the first three names are compared, so later lookups do not matter. The range needs at
  // least three entries in the log, or its end would lie past the log's own.
  const std::vector<std::string> lookups(host->Lookups().begin(), host->Lookups().begin() + 3);
  EXPECT_EQ(lookups, (std::vector<std::string>{"RegisterPluginVersion", "PluginRegisterClass",
                                               "PluginRegisterControl"}));
  // Here the whole log is compared, so one more call during loading would fail the test.
  EXPECT_EQ(host->Calls(),
            (std::vector<std::string>{"RegisterPluginVersion(6)", "PluginRegisterClass(\"Thing\")",
                                      "PluginRegisterControl(\"Panel\")"}));
  EXPECT_EQ(host->CallCount("PluginRegisterClass"), 1);
  EXPECT_TRUE(host->Finish().clean()) << host->Finish().text;
}

// Loads reads a count kept in the plug-in's statics. It must be 1 in each round; a library that
// stayed in memory between hosts would give 2 in the second.
TEST(Loading, EveryHostLoadsThePluginAfresh) {
  for (int i = 0; i < 3; ++i) {
    auto host = LoadFake();
    ASSERT_TRUE(host->Loaded()) << host->LoadError();
    EXPECT_EQ(host->LookupCount("RegisterPluginVersion"), 1);
    const zuno::Ref t = host->NewInstance("Thing");
    EXPECT_EQ(host->Call(t, "Loads").integer, 1) << "load " << i << " kept the old statics";
    EXPECT_TRUE(host->Finish().clean()) << host->Finish().text;
  }
}

#ifndef _WIN32
// The extra dlopen handle holds a reference, so a host that closes its own handle cannot unload
// this library. Two rounds are needed to show that a count does not carry over from one host to
// the next.
TEST(Loading, ALibraryStillLoadedIsLoadedFromAPrivateCopy) {
  // Someone else keeps the library loaded: its statics would survive, so the host must not share
  // them.
  void* kept = dlopen(FAKE_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(kept, nullptr);
  for (int i = 0; i < 2; ++i) {
    auto host = LoadFake();
    ASSERT_TRUE(host->Loaded()) << host->LoadError();
    EXPECT_EQ(host->Call(host->NewInstance("Thing"), "Loads").integer, 1);
    EXPECT_TRUE(host->Finish().clean()) << host->Finish().text;
  }
  // The handle is given back only after both hosts are gone, so the library stays loaded
  // throughout the loop.
  dlclose(kept);
}
#endif

// A withheld name still counts as a lookup, but the plug-in gets null and so has nothing to call:
// one lookup and no calls for each of the two names.
TEST(Loading, WithheldNamesAreAnsweredWithNull) {
  zuno::Options options;
  options.withheld = {"RegisterPluginVersion", "newPicture"};
  auto host = LoadFake("", options);
  EXPECT_EQ(host->LookupCount("RegisterPluginVersion"), 1);
  EXPECT_EQ(host->CallCount("RegisterPluginVersion"), 0);
  ASSERT_NE(host->Declarations("Thing"), nullptr);  // registration went on
  const zuno::Ref t = host->NewInstance("Thing");
  host->Call(t, "LeakPicture");  // no newPicture: nothing to leak
  EXPECT_EQ(host->CallCount("newPicture"), 0);
  EXPECT_EQ(host->LookupCount("newPicture"), 1);
  EXPECT_TRUE(host->Finish().clean()) << host->Finish().text;
}

// The plug-in looks the name up again on each Runtime call, so a change takes effect at once. The
// three calls give three lookups, the withheld one included.
TEST(Loading, NamesCanBeWithheldWhileRunning) {
  auto host = LoadFake();
  zuno::Window& w = host->OpenWindow(50, 50);
  const zuno::Ref panel = host->AddControl(w, "Panel", 0, 0, 10, 10);
  EXPECT_TRUE(host->Call(panel, "Runtime").boolean);
  host->SetWithheld("ZUNOinRuntime", true);
  EXPECT_FALSE(host->Call(panel, "Runtime").boolean);
  host->SetWithheld("ZUNOinRuntime", false);
  // The name is answered again by now, so the false that follows comes from the entry itself and
  // not from a null lookup.
  host->SetRuntime(false);
  EXPECT_FALSE(host->Call(panel, "Runtime").boolean);
  EXPECT_EQ(host->LookupCount("ZUNOinRuntime"), 3);
  EXPECT_TRUE(host->Finish().clean()) << host->Finish().text;
}

// Turning the log off empties Calls but leaves the counters running, from registration on.
TEST(Loading, CallsAreCountedEvenWhenNotLogged) {
  zuno::Options quiet;
  quiet.logCalls = false;
  auto host = LoadFake("", quiet);
  const zuno::Ref t = host->NewInstance("Thing");
  host->Call(t, "Describe", {host->NewPicture(3, 2, 8)});
  EXPECT_TRUE(host->Calls().empty());
  EXPECT_EQ(host->CallCount("lockPictureDescription"), 1);
  EXPECT_EQ(host->CallCount("PluginRegisterControl"), 1);
  EXPECT_EQ(host->CallCount("lockpicturedescription"), 0);  // names as the entries spell them
  EXPECT_EQ(host->CallCount("NoSuchEntry"), 0);
  // Clearing the logs also sets the counters back to zero, so counts taken before it must be read
  // first.
  host->ClearLogs();
  EXPECT_EQ(host->CallCount("lockPictureDescription"), 0);
  EXPECT_TRUE(host->Finish().clean()) << host->Finish().text;
}

// An unknown name is logged like a known one. It is the last entry because nothing else is looked
// up between the call and the check.
TEST(Loading, UnknownNamesAreNullAndLogged) {
  auto host = LoadFake();
  const zuno::Ref t = host->NewInstance("Thing");
  EXPECT_FALSE(host->Call(t, "AskUnknown").boolean);
  EXPECT_EQ(host->LookupCount("NoSuchEntry"), 1);
  EXPECT_EQ(host->Lookups().back(), "NoSuchEntry");
  EXPECT_TRUE(host->Finish().clean()) << host->Finish().text;
}

// The constructor returns normally and leaves a host that can still be asked things: LoadError
// holds the reason, Declarations gives null, and the report has no faults.
TEST(Loading, AMissingLibraryIsReportedNotThrown) {
  zuno::Host host("/nonexistent/libnothing.so");
  EXPECT_FALSE(host.Loaded());
  EXPECT_FALSE(host.LoadError().empty());
  EXPECT_EQ(host.Declarations("Thing"), nullptr);
  EXPECT_TRUE(host.Finish().clean()) << host.Finish().text;
}

// A plug-in linked into the program: the host calls the function it is given, as it calls the
// loaded library's export.
int linkedStarts = 0;
// Registers the version alone, with no classes or controls. The null check matters because the
// resolver answers null for names it does not give out.
void ZUNO_CALL LinkedMain(HostResolver resolver) {
  ++linkedStarts;
  const auto version = reinterpret_cast<RegisterPluginVersionFn>(resolver("RegisterPluginVersion"));
  if (version != nullptr) version(zuno::kInterfaceVersion);
}

TEST(Loading, ALinkedPluginMainIsCalledWithTheResolver) {
  // The counter is a global that outlives the test, so it is reset in case the test is repeated in
  // the same process.
  linkedStarts = 0;
  zuno::Host host(&LinkedMain);
  ASSERT_TRUE(host.Loaded()) << host.LoadError();
  EXPECT_EQ(linkedStarts, 1);
  EXPECT_EQ(host.Calls(), (std::vector<std::string>{"RegisterPluginVersion(6)"}));
  EXPECT_TRUE(host.Finish().clean()) << host.Finish().text;
}

// The cast gives the null a function pointer type, which picks the same constructor as LinkedMain
// does. The empty lookup log shows that no plug-in code ran.
TEST(Loading, ANullLinkedPluginMainIsReportedNotCalled) {
  zuno::Host host(static_cast<ZUNOPluginMainFn>(nullptr));
  EXPECT_FALSE(host.Loaded());
  EXPECT_FALSE(host.LoadError().empty());
  EXPECT_TRUE(host.Lookups().empty());
  EXPECT_TRUE(host.Finish().clean()) << host.Finish().text;
}

// The path is one that a lone host would merely report as missing, so the exception comes from the
// second host itself. The failed constructor must leave the first host as the current one.
TEST(Loading, OnlyOneHostAtATime) {
  auto host = LoadFake();
  EXPECT_THROW(zuno::Host("/nonexistent/libnothing.so"), std::logic_error);
  EXPECT_EQ(zuno::Host::Current(), host.get());
}

}  // namespace
