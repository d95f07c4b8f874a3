// Fixtures for the emulator's own tests: a host around the fake plug-in (tests/host/fake), which
// misbehaves on request, so that each fault the host must catch can be provoked.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "host/zunohost.h"
#include "host_session.h"

#ifndef FAKE_PLUGIN_PATH
#error "FAKE_PLUGIN_PATH must name the fake plug-in"
#endif

// Loads the fake plug-in with a registration scenario ("" for the normal one).
inline std::unique_ptr<zuno::Host> LoadFake(const std::string& scenario = "",
                                            zuno::Options options = {}) {
#ifdef _WIN32
  _putenv_s("FAKE_SCENARIO", scenario.c_str());
#else
  setenv("FAKE_SCENARIO", scenario.c_str(), 1);
#endif
  return std::make_unique<zuno::Host>(FAKE_PLUGIN_PATH, std::move(options));
}

// A host around the fake plug-in that expects a clean report at the end, unless the test took
// the report itself with Finish().
class FakeTest : public HostSessionTest {
 protected:
  std::unique_ptr<zuno::Host> NewHost(zuno::Options options) override {
    return LoadFake("", std::move(options));
  }
};
